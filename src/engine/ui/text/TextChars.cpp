/*
 * Sorts code points into the classes that measuring and line breaking ask about, by range checks
 * and by binary search in two constant tables. The functions keep no state, and the classes
 * overlap: U+300C is both CJK and barred from ending a line, so one answer does not settle the
 * others.
 */
#include "engine/ui/text/TextChars.h"

#include <algorithm>
#include <array>

#include "engine/text/CharClass.h"

namespace Vell::Engine::TextChars {

namespace {

template <size_t N>
bool InSorted(const std::array<char32_t, N>& table, char32_t c) {
    return std::binary_search(table.begin(), table.end(), c);
}

// Sorted tables of the line-breaking classes.
constexpr auto kLineStartProhibited = std::to_array<char32_t>({
    U'!',    U')',    U',',    U'.',    U':',    U';',    U'?',    U']',    U'}',    0x00BB,  0x2010,  0x2013,
    0x2019,  0x201D,  0x203C,  0x2047,  0x2048,  0x2049,  0x3001,  0x3002,  0x3005,  0x3009,  0x300B,  0x300D,
    0x300F,  0x3011,  0x3015,  0x3017,  0x3019,  0x301B,  0x301C,  0x301F,  0x303B,  0x3041,  0x3043,  0x3045,
    0x3047,  0x3049,  0x3063,  0x3083,  0x3085,  0x3087,  0x308E,  0x3095,  0x3096,  0x309D,  0x309E,  0x30A0,
    0x30A1,  0x30A3,  0x30A5,  0x30A7,  0x30A9,  0x30C3,  0x30E3,  0x30E5,  0x30E7,  0x30EE,  0x30F5,  0x30F6,
    0x30FB,  0x30FC,  0x30FD,  0x30FE,  0xFF01,  0xFF09,  0xFF0C,  0xFF0E,  0xFF1A,  0xFF1B,  0xFF1F,  0xFF3D,
    0xFF5D,  0xFF60,  0xFF61,  0xFF63,  0xFF64,  0xFF65,  0xFF70});
constexpr auto kLineEndProhibited = std::to_array<char32_t>({
    U'(',   U'[',   U'{',   0x00AB, 0x2018, 0x201C, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010,
    0x3014, 0x3016, 0x3018, 0x301A, 0x301D, 0xFF08, 0xFF3B, 0xFF5B, 0xFF5F, 0xFF62});
// Binary search would silently miss entries in an unsorted table, so a code point added in the
// wrong place stops the build here.
static_assert(std::is_sorted(kLineStartProhibited.begin(), kLineStartProhibited.end()));
static_assert(std::is_sorted(kLineEndProhibited.begin(), kLineEndProhibited.end()));

}  // namespace

bool IsLineBreak(char32_t c) { return c == U'\n' || c == 0x2028 || c == 0x2029; }

// The no-break space U+00A0 is not among them, so it offers no place to wrap.
bool IsBreakingSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// The tab is excepted because layout gives it the advance of a space. The line-break test adds
// U+2028 and U+2029, which lie outside both control ranges.
bool IsZeroWidth(char32_t c) { return (c < 0x20 && c != U'\t') || (c >= 0x7F && c < 0xA0) || IsLineBreak(c); }

bool IsInvisible(char32_t c) { return IsZeroWidth(c) || Text::IsWhiteSpace(c); }

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FFF)     // radicals
           || (c >= 0x3000 && c <= 0x303F)  // CJK symbols and punctuation
           || (c >= 0x3040 && c <= 0x30FF)  // hiragana, katakana
           || (c >= 0x31F0 && c <= 0x31FF)  // katakana phonetic extensions
           || (c >= 0x3400 && c <= 0x4DBF)  // extension A
           || (c >= 0x4E00 && c <= 0x9FFF)  // unified ideographs
           || (c >= 0xF900 && c <= 0xFAFF)  // compatibility ideographs
           || (c >= 0xFF00 && c <= 0xFFEF)  // half-width and full-width forms
           || (c >= 0x20000 && c <= 0x3FFFF);
}

bool IsLineStartProhibited(char32_t c) {
    // These runs of small kana are tested as ranges, so the table does not list them; U+FF70, just
    // past the second range, is found in the table.
    return (c >= 0x31F0 && c <= 0x31FF)     // small katakana extensions
           || (c >= 0xFF67 && c <= 0xFF6F)  // half-width small katakana
           || InSorted(kLineStartProhibited, c);
}

bool IsLineEndProhibited(char32_t c) { return InSorted(kLineEndProhibited, c); }

}  // namespace Vell::Engine::TextChars
