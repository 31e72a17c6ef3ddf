/*
 * Cuts a line into words and reports each word's kept characters and its place in the original
 * text. WordCutter holds the rule and is fed one character at a time, from UTF-8 by CutUtf8 with
 * byte positions or from decoded text by LineWordSpans with code point positions. Both must call
 * Finish after the last character, or a line that doesn't end in a space loses its last word.
 */
#include "engine/text/LineWords.h"

#include <utility>

#include "engine/text/CharClass.h"
#include "engine/text/Utf8.h"

namespace Vell::Engine::Text {
namespace {

bool IsKept(char32_t c) { return IsWhiteSpace(c) || IsWordCharacter(c); }

// Cuts a line into its words. Feed it every character in order; each word is
// passed to onWord(span, keptCodepoints) as soon as it is complete.
template <class OnWord>
class WordCutter {
public:
    explicit WordCutter(OnWord onWord) : _onWord(std::move(onWord)) {}

    void Add(char32_t c, bool valid, std::size_t position, std::size_t length) {
        if (c == U' ') {
            Finish();
            return;
        }
        // Dropped characters change no position. In "e-mail," the hyphen lies between kept
        // letters, so the span is 0 to 6, while the comma after them never extends it; the kept
        // text is "email".
        if (!valid || !IsKept(c)) return;
        if (_kept.empty()) _first = position;
        _end = position + length;
        _kept += c;
        if (IsWhiteSpace(c)) return;
        if (!_anyVisible) _firstVisible = position;
        _anyVisible = true;
        _endVisible = position + length;
    }

    void Finish() {
        // Runs of spaces, or a piece of punctuation only, make no word: "a - b" has two.
        if (_kept.empty()) return;
        const WordSpan span = _anyVisible ? WordSpan{_firstVisible, _endVisible - _firstVisible}
                                          : WordSpan{_first, _end - _first};
        // The view points into _kept, which is cleared next, so onWord must copy what it needs
        // before it returns.
        _onWord(span, std::u32string_view(_kept));
        _kept.clear();
        _anyVisible = false;
    }

private:
    OnWord _onWord;
    std::u32string _kept;
    std::size_t _first = 0;
    std::size_t _end = 0;
    // The span shown is that of the word's letters, digits and apostrophes
    // when it has any (a word "\n9am" stands where "9am" stands).
    bool _anyVisible = false;
    std::size_t _firstVisible = 0;
    std::size_t _endVisible = 0;
};

template <class OnWord>
void CutUtf8(std::string_view line, OnWord onWord) {
    WordCutter<OnWord> cutter(std::move(onWord));
    ForEachCharacter(line, [&](const DecodedChar& decoded, std::size_t pos) {
        cutter.Add(decoded.codepoint, decoded.valid, pos, decoded.length);
    });
    cutter.Finish();
}

}  // namespace

std::string NormaliseLine(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    ForEachCharacter(line, [&](const DecodedChar& decoded, std::size_t pos) {
        // Copies the original bytes unchanged, so passing the result to SplitAtSpaces gives the
        // same word texts as LineWords.
        if (decoded.valid && IsKept(decoded.codepoint)) out.append(line.substr(pos, decoded.length));
    });
    return out;
}

std::vector<std::string> SplitAtSpaces(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        // Searching bytes is enough, since in UTF-8 the byte 0x20 never occurs inside a longer
        // character.
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::vector<LineWord> LineWords(std::string_view line) {
    std::vector<LineWord> words;
    CutUtf8(line, [&](WordSpan span, std::u32string_view kept) { words.push_back({span, Encode(kept)}); });
    return words;
}

std::vector<WordSpan> LineWordSpans(std::u32string_view line) {
    std::vector<WordSpan> spans;
    auto onWord = [&](WordSpan span, std::u32string_view) { spans.push_back(span); };
    WordCutter<decltype(onWord)> cutter(onWord);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char32_t c = line[i];
        // Surrogates and values above 0x10FFFF are not characters, so they are dropped just as
        // malformed bytes are in UTF-8 text.
        const bool valid = c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        cutter.Add(c, valid, i, 1);
    }
    cutter.Finish();
    return spans;
}

std::vector<std::string> ExpectedWords(std::string_view line) {
    std::vector<std::string> words;
    CutUtf8(line, [&](WordSpan, std::u32string_view kept) {
        std::string word;
        // Lower-casing comes after the cutting, so element k here matches element k of LineWords.
        for (char32_t c : kept) Append(ToLower(c), word);
        words.push_back(std::move(word));
    });
    return words;
}

}  // namespace Vell::Engine::Text
