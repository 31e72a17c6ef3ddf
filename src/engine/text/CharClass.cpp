/*
 * Classifies and lower-cases single code points. ASCII is answered by direct comparison, and
 * letters, digits and case mappings above it by binary search in sorted tables. The search looks
 * at one candidate entry only, which is right only while the entries are in order and don't
 * overlap; a static_assert checks that at compile time.
 */
#include "engine/text/CharClass.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "engine/text/Utf8.h"

namespace Vell::Engine::Text {
namespace {

struct CodeRange {
    char32_t first;
    char32_t last;
};

// Code points first, first + stride, ..., last map to themselves plus delta.
struct LowerRun {
    char32_t first;
    char32_t last;
    std::uint32_t stride;
    std::int32_t delta;
};

// Tables for code points from U+0080 up; ASCII is decided in the functions.
#include "engine/text/UnicodeTables.inc"

template <class Table>
constexpr bool SortedAndApart(const Table& table) {
    for (std::size_t i = 0; i < std::size(table); ++i) {
        if (table[i].last < table[i].first) return false;
        if (i > 0 && table[i].first <= table[i - 1].last) return false;
    }
    return true;
}
static_assert(SortedAndApart(kLetters) && SortedAndApart(kDigits) && SortedAndApart(kLower));

template <class Table>
bool InRanges(const Table& table, char32_t c) {
    // upper_bound finds the first range starting after c, so the one before it is the only range
    // that can hold c. With ranges 10-20 and 30-40, 25 leads back to 10-20 and fails the test
    // against last.
    const auto it = std::upper_bound(std::begin(table), std::end(table), c,
                                     [](char32_t value, const CodeRange& range) { return value < range.first; });
    return it != std::begin(table) && c <= std::prev(it)->last;
}

}  // namespace

bool IsLetter(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return InRanges(kLetters, c);
}

bool IsDigit(char32_t c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    return InRanges(kDigits, c);
}

bool IsLetterOrDigit(char32_t c) { return IsLetter(c) || IsDigit(c); }

bool IsWhiteSpace(char32_t c) {
    if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
    // The range ends at U+200A because U+200B, the zero width space, does not have the White_Space
    // property.
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsWordCharacter(char32_t c) { return IsApostrophe(c) || IsLetterOrDigit(c); }

char32_t ToLower(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    const auto it = std::upper_bound(std::begin(kLower), std::end(kLower), c,
                                     [](char32_t value, const LowerRun& run) { return value < run.first; });
    if (it == std::begin(kLower)) return c;
    const LowerRun& run = *std::prev(it);
    // For a run from 0x100 to 0x12E with stride 2 and delta 1, 0x102 becomes 0x103, while 0x101 is
    // off the stride and stays. The stride must not be zero.
    if (c > run.last || (c - run.first) % run.stride != 0) return c;
    // delta can be negative, so the sum is done in signed 64 bits.
    return static_cast<char32_t>(static_cast<std::int64_t>(c) + run.delta);
}

std::string ToLower(std::string_view text) {
    std::string out;
    // Only a starting size: a lower-case form may take more or fewer bytes than the original.
    out.reserve(text.size());
    ForEachCharacter(text, [&](const DecodedChar& decoded, std::size_t) {
        if (decoded.valid) Append(ToLower(decoded.codepoint), out);
    });
    return out;
}

}  // namespace Vell::Engine::Text
