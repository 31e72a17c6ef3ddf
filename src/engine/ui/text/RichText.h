#pragma once
// The model behind a rich-text label: the characters a marked-up text shows,
// each with its style and a vertex colour that code may read and set, and
// the text's words. Pure data; no font, no engine objects.
//
// Markup (when tags are interpreted):
//   <u> </u>            underline
//   <i> </i>            italic
//   <color=#RRGGBB>     colour (also #RRGGBBAA, and the value in double
//   </color>            quotes); colours nest, </color> returns to the outer one
//   <br>                a line break (shown as the character '\n')
// Tag names are case-insensitive. Anything else between '<' and '>' (unknown
// names, malformed values, a '<' with no '>') stays literal text. A closing
// tag with nothing open to close is dropped; tags left open run to the end.
//
// Words are the shown characters' words by the app's word rule
// (engine/text/LineWords.h), the rule the recogniser numbers its words by:
// "e-mail" is one word of six characters, the comma of "Hello," belongs to
// no word, and only U+0020 separates words (a <br> does not).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/text/Color32.h"

namespace Vell::Engine {

struct RichCharacter {
    char32_t codepoint = 0;
    bool underline = false;
    bool italic = false;
    Color32 styleColor;  // from the colour tags, or the base colour
    Color32 color;       // the vertex colour: starts as styleColor, code may change it
    // Draws a glyph (not white space or a control character).
    bool IsVisible() const;
};

struct RichWord {
    int firstCharacterIndex = 0;
    int characterCount = 0;
    friend bool operator==(const RichWord&, const RichWord&) = default;
};

class RichText {
public:
    RichText() = default;

    // baseColor colours every character outside colour tags; a tag colour's
    // alpha is capped by the base colour's alpha. With interpretTags false the
    // source is shown exactly as written.
    static RichText Parse(std::string_view source, Color32 baseColor = {}, bool interpretTags = true);

    const std::vector<RichCharacter>& Characters() const { return _characters; }
    int CharacterCount() const { return static_cast<int>(_characters.size()); }
    const std::vector<RichWord>& Words() const { return _words; }
    int WordCount() const { return static_cast<int>(_words.size()); }
    // The source held bytes that are not UTF-8 (each became U+FFFD).
    bool HadInvalidUtf8() const { return _invalidUtf8; }

    // The shown text without markup, UTF-8 (<br> as '\n').
    std::string PlainText() const;
    // The characters of word k as UTF-8 ("" when there is no word k).
    std::string WordText(int wordIndex) const;
    // The word a character belongs to, if any.
    std::optional<int> WordOfCharacter(int characterIndex) const;

    // Vertex colours. Out-of-range indices read nullopt and change nothing.
    std::optional<Color32> CharacterColor(int characterIndex) const;
    bool SetCharacterColor(int characterIndex, Color32 color);
    // Sets every character of word k (and only those); false, and nothing
    // changed, when k is not a word index.
    bool SetWordColor(int wordIndex, Color32 color);
    // The vertex colour of the first visible character (what a fade starts from).
    std::optional<Color32> FirstVisibleColor() const;
    // Every vertex colour back to its style colour.
    void ResetColors();

private:
    void BuildWords();

    std::vector<RichCharacter> _characters;
    std::vector<RichWord> _words;
    bool _invalidUtf8 = false;
};

}  // namespace Vell::Engine
