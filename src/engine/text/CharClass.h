#pragma once
// Character classes for the app's word rule, from built-in Unicode tables:
// the same answer on every machine, whatever locales are installed or set.
#include <string>
#include <string_view>

namespace Vell::Engine::Text {

// Unicode letters (categories L*), combining marks (M*) and letter numbers (Nl).
bool IsLetter(char32_t c);
// Decimal digits of any script (category Nd).
bool IsDigit(char32_t c);
bool IsLetterOrDigit(char32_t c);
// The Unicode White_Space property (tab to carriage return, space, U+0085,
// no-break spaces, U+2000..U+200A, line and paragraph separators, U+3000, ...).
bool IsWhiteSpace(char32_t c);
// Only the straight apostrophe U+0027; the curly U+2019 is punctuation.
inline bool IsApostrophe(char32_t c) { return c == U'\''; }
// A letter, a digit or the apostrophe.
bool IsWordCharacter(char32_t c);

// The simple Unicode lower-case mapping (one code point to one).
char32_t ToLower(char32_t c);
// Lower case of UTF-8 text; malformed bytes are dropped.
std::string ToLower(std::string_view text);

}  // namespace Vell::Engine::Text
