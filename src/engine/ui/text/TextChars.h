#pragma once
// Character classes that rich text needs: UTF-8 decoding, which characters
// make up words (the app's word numbering), which draw nothing, and the
// Japanese line-breaking classes.
#include <string>
#include <string_view>

#include "engine/core/Utf8.h"

namespace Vell::Engine::TextChars {

inline constexpr char32_t kReplacement = Utf8::kReplacement;

// Decodes UTF-8; each malformed byte (bad sequence, overlong form, surrogate,
// value past U+10FFFF) becomes U+FFFD and sets *invalid.
std::u32string DecodeUtf8(std::string_view text, bool* invalid = nullptr);
std::string EncodeUtf8(std::u32string_view text);
void AppendUtf8(char32_t codepoint, std::string& out);

// Letters and digits in the Unicode sense (glibc's C.UTF-8 classes), and the
// apostrophe U+0027: the characters a word is made of. Everything else is
// dropped when a line is normalised for word numbering.
bool IsWordCharacter(char32_t c);
bool IsWhiteSpace(char32_t c);
// Cuts the text into words: the space U+0020 and line breaks.
bool IsWordSeparator(char32_t c);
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
