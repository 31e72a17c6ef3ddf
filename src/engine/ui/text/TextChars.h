#pragma once
// Character classes that laying out rich text needs: which characters draw
// nothing, where lines break, and the Japanese line-breaking classes. UTF-8,
// white space and the words of a line come from the text library
// (engine/text).

namespace Vell::Engine::TextChars {

// A forced line break ('\n', U+2028, U+2029).
bool IsLineBreak(char32_t c);
// White space after which a line may wrap (space, tab, ideographic space).
bool IsBreakingSpace(char32_t c);
// Draws no glyph (white space and control characters).
bool IsInvisible(char32_t c);
// Takes no room on a line (control characters other than the tab).
bool IsZeroWidth(char32_t c);

// Kana, kanji, CJK punctuation and full-width forms: a line may break
// between such a character and its neighbour unless the rules below forbid it.
bool IsCjk(char32_t c);
// May not begin a line: closing brackets, 。、！？ and other closing
// punctuation, small kana, the prolonged sound mark, iteration marks.
bool IsLineStartProhibited(char32_t c);
// May not end a line: opening brackets such as 「（『.
bool IsLineEndProhibited(char32_t c);

}  // namespace Vell::Engine::TextChars
