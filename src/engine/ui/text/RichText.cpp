/*
 * Turns tagged UTF-8 source into a flat list of styled characters and a list of words that index
 * into it. Parse consumes the tags it recognises into running underline, italic and colour state,
 * stamps that state on each character it adds, and calls BuildWords at the end. Indexes therefore
 * count resulting characters, not source positions. Each character has two colours: styleColor
 * from parsing, and color, which the setters change and ResetColors restores.
 */
#include "engine/ui/text/RichText.h"

#include <algorithm>

#include "engine/text/LineWords.h"
#include "engine/text/Utf8.h"
#include "engine/ui/text/TextChars.h"

namespace Vell::Engine {

namespace {

// Longest tag looked at: "<color=\"#RRGGBBAA\">" fits with room to spare.
constexpr size_t kMaxTagLength = 32;

enum class TagKind { None, UnderlineOn, UnderlineOff, ItalicOn, ItalicOff, ColorOn, ColorOff, Break };

struct Tag {
    TagKind kind = TagKind::None;
    Color32 color;
    size_t length = 0;  // code points, '<' to '>' inclusive
};

std::string LowerAscii(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // The empty result matches no tag name, so ReadTag reports None.
        if (c >= 0x80) return {};  // tags are ASCII; anything else is no tag
        char ch = static_cast<char>(c);
        out += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    return out;
}

// The tag starting at text[pos] (which is '<'), or kind None.
Tag ReadTag(std::u32string_view text, size_t pos) {
    // A second '<' also ends the scan, so in "a < <u>b" the first '<' stays text and the tag after
    // it is still found. The length limit keeps a stray '<' from scanning the whole text.
    size_t end = pos + 1;
    while (end < text.size() && end - pos <= kMaxTagLength && text[end] != U'>' && text[end] != U'<') ++end;
    if (end >= text.size() || text[end] != U'>') return {};
    std::string inner = LowerAscii(text.substr(pos + 1, end - pos - 1));
    Tag tag;
    // For "<u>" at 0, end is 2 and the length is 3, which is how far Parse moves on.
    tag.length = end - pos + 1;
    if (inner == "u") tag.kind = TagKind::UnderlineOn;
    else if (inner == "/u") tag.kind = TagKind::UnderlineOff;
    else if (inner == "i") tag.kind = TagKind::ItalicOn;
    else if (inner == "/i") tag.kind = TagKind::ItalicOff;
    else if (inner == "br" || inner == "br/") tag.kind = TagKind::Break;
    else if (inner == "/color") tag.kind = TagKind::ColorOff;
    else if (inner.starts_with("color=")) {
        std::string_view value = std::string_view(inner).substr(6);
        // Quotes are removed only as a pair; the size check stops a single quote from counting as
        // both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // A colour that does not parse leaves the kind None, so the tag is shown as text.
        if (auto color = Color32::FromHex(value)) {
            tag.kind = TagKind::ColorOn;
            tag.color = *color;
        }
    }
    return tag;
}

}  // namespace

bool RichCharacter::IsVisible() const { return !TextChars::IsInvisible(codepoint); }

RichText RichText::Parse(std::string_view source, Color32 baseColor, bool interpretTags) {
    RichText result;
    std::u32string text = Text::Decode(source, Text::Malformed::Replace, &result._invalidUtf8);
    result._characters.reserve(text.size());

    // Counters and not flags, so nested tags work: in "<u>a<u>b</u>c</u>" the c is still
    // underlined.
    int underline = 0;
    int italic = 0;
    std::vector<Color32> colors;
    auto add = [&](char32_t codepoint) {
        RichCharacter character;
        character.codepoint = codepoint;
        character.underline = underline > 0;
        character.italic = italic > 0;
        character.styleColor = colors.empty() ? baseColor : colors.back();
        character.color = character.styleColor;
        result._characters.push_back(character);
    };

    for (size_t pos = 0; pos < text.size();) {
        if (interpretTags && text[pos] == U'<') {
            Tag tag = ReadTag(text, pos);
            if (tag.kind != TagKind::None) {
                switch (tag.kind) {
                    case TagKind::UnderlineOn: ++underline; break;
                    // Clamped at zero, otherwise a stray closing tag would cancel the next opening
                    // one.
                    case TagKind::UnderlineOff: underline = std::max(0, underline - 1); break;
                    case TagKind::ItalicOn: ++italic; break;
                    case TagKind::ItalicOff: italic = std::max(0, italic - 1); break;
                    case TagKind::ColorOn:
                        // A tag can lower the opacity but not raise it above the base: with a base
                        // alpha of 128, FF becomes 128 and 40 stays 64.
                        tag.color.a = std::min(tag.color.a, baseColor.a);
                        colors.push_back(tag.color);
                        break;
                    case TagKind::ColorOff:
                        if (!colors.empty()) colors.pop_back();
                        break;
                    // Unlike the other tags, this one adds a character and so takes an index.
                    case TagKind::Break: add(U'\n'); break;
                    case TagKind::None: break;
                }
                pos += tag.length;
                continue;
            }
        }
        // For an unrecognised tag only the '<' is added here; the following passes read the rest
        // as ordinary text.
        add(text[pos]);
        ++pos;
    }
    result.BuildWords();
    return result;
}

void RichText::BuildWords() {
    // One code point per character, in order, so the spans found in this string are valid indexes
    // into _characters.
    std::u32string codepoints;
    codepoints.reserve(_characters.size());
    for (const auto& character : _characters) codepoints += character.codepoint;
    _words.clear();
    for (const Text::WordSpan& span : Text::LineWordSpans(codepoints)) {
        _words.push_back(RichWord{static_cast<int>(span.first), static_cast<int>(span.count)});
    }
}

std::string RichText::PlainText() const {
    std::string out;
    out.reserve(_characters.size());
    for (const auto& character : _characters) Text::Append(character.codepoint, out);
    return out;
}

std::string RichText::WordText(int wordIndex) const {
    if (wordIndex < 0 || wordIndex >= WordCount()) return {};
    const RichWord& word = _words[wordIndex];
    std::string out;
    for (int i = 0; i < word.characterCount; ++i) {
        Text::Append(_characters[word.firstCharacterIndex + i].codepoint, out);
    }
    return out;
}

std::optional<int> RichText::WordOfCharacter(int characterIndex) const {
    // Finds the first word starting after the index, then steps back one; this needs the words
    // sorted by start. With words at 0 and 6, each 5 long, index 7 steps back to word 1, while
    // index 5 steps back to word 0, lies past its end and gives nullopt.
    auto it = std::upper_bound(_words.begin(), _words.end(), characterIndex,
                               [](int index, const RichWord& word) { return index < word.firstCharacterIndex; });
    // No word starts at or before the index, which also covers negative indexes and text without
    // words.
    if (it == _words.begin()) return std::nullopt;
    --it;
    if (characterIndex >= it->firstCharacterIndex + it->characterCount) return std::nullopt;
    return static_cast<int>(it - _words.begin());
}

std::optional<Color32> RichText::CharacterColor(int characterIndex) const {
    if (characterIndex < 0 || characterIndex >= CharacterCount()) return std::nullopt;
    return _characters[characterIndex].color;
}

bool RichText::SetCharacterColor(int characterIndex, Color32 color) {
    if (characterIndex < 0 || characterIndex >= CharacterCount()) return false;
    // styleColor is left alone, so ResetColors can undo this.
    _characters[characterIndex].color = color;
    return true;
}

bool RichText::SetWordColor(int wordIndex, Color32 color) {
    if (wordIndex < 0 || wordIndex >= WordCount()) return false;
    const RichWord& word = _words[wordIndex];
    for (int i = 0; i < word.characterCount; ++i) _characters[word.firstCharacterIndex + i].color = color;
    return true;
}

// Reports the current colour, including changes by the setters; nullopt when the text is empty or
// has no visible character.
std::optional<Color32> RichText::FirstVisibleColor() const {
    for (const auto& character : _characters) {
        if (character.IsVisible()) return character.color;
    }
    return std::nullopt;
}

void RichText::ResetColors() {
    for (auto& character : _characters) character.color = character.styleColor;
}

}  // namespace Vell::Engine
