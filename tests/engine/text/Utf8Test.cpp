/*
 * Checks UTF-8 decoding and encoding in both directions. One table gives each byte string its
 * decoded text under both treatments of malformed input, and later tests cover decoding at a
 * position, encoding single code points and taking the first characters of a text. The rule that
 * ties them together is that malformed input is handled byte by byte: each such byte becomes one
 * U+FFFD or vanishes, and it is not counted as a character.
 */
#include <gtest/gtest.h>

#include "engine/text/Utf8.h"

namespace Vell::Engine::Text {
namespace {

constexpr char32_t R = kReplacement;

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u32string replaced;  // Malformed::Replace
    std::u32string skipped;   // Malformed::Skip
    bool invalid;
};

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, ReplacesOrSkipsEachMalformedByte) {
    const DecodeCase& c = GetParam();
    bool invalid = false;
    EXPECT_EQ(Decode(c.bytes, Malformed::Replace, &invalid), c.replaced);
    EXPECT_EQ(invalid, c.invalid);
    // Good text does not clear the flag, so it is reset by hand. Otherwise a true left by the
    // first call would hide a second call that failed to set it.
    invalid = false;
    EXPECT_EQ(Decode(c.bytes, Malformed::Skip, &invalid), c.skipped);
    EXPECT_EQ(invalid, c.invalid);
    // Count must agree with skipping and not with replacing: a, 80, b counts as 2.
    EXPECT_EQ(Count(c.bytes), c.skipped.size());
}

// A broken sequence gives one replacement for each of its bytes, so the cut-short E6 97 gives two.
// ED A0 80 would spell the surrogate D800 and F4 90 80 80 would spell 0x110000, so they count as
// malformed although their bytes have the right shape. Decoding goes on at the next byte, which is
// how the x after E6 97 survives.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    ::testing::Values(
        DecodeCase{"Empty", "", U"", U"", false},
        DecodeCase{"Ascii", "Hi, 9am!", U"Hi, 9am!", U"Hi, 9am!", false},
        DecodeCase{"TwoBytes", "caf\xC3\xA9", U"caf\u00E9", U"caf\u00E9", false},
        DecodeCase{"Japanese", "\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x80\x82", U"\u4F1A\u8B70\u3002", U"\u4F1A\u8B70\u3002", false},
        DecodeCase{"FourBytes", "\xF0\x9F\x98\x80!", U"\U0001F600!", U"\U0001F600!", false},
        DecodeCase{"Largest", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", U"\U0010FFFF", false},
        DecodeCase{"StrayContinuation", "a\x80" "b", {U'a', R, U'b'}, U"ab", true},
        DecodeCase{"LeadFF", "a\xFF" "b", {U'a', R, U'b'}, U"ab", true},
        DecodeCase{"LeadF5", "\xF5\x80\x80\x80", {R, R, R, R}, U"", true},
        DecodeCase{"CutShortAtEnd", "ok\xE6\x97", {U'o', U'k', R, R}, U"ok", true},
        DecodeCase{"CutShortBeforeAscii", "\xE6\x97x", {R, R, U'x'}, U"x", true},
        DecodeCase{"OverlongSlash", "\xC0\xAF", {R, R}, U"", true},
        DecodeCase{"OverlongNul", "\xC0\x80", {R, R}, U"", true},
        DecodeCase{"OverlongThreeBytes", "\xE0\x80\xAF", {R, R, R}, U"", true},
        DecodeCase{"OverlongFourBytes", "\xF0\x80\x80\xAF", {R, R, R, R}, U"", true},
        DecodeCase{"Surrogate", "\xED\xA0\x80", {R, R, R}, U"", true},
        DecodeCase{"PastLargest", "\xF4\x90\x80\x80", {R, R, R, R}, U"", true},
        DecodeCase{"GoodAfterBad", "\xFF\xC3\xA9", {R, U'\u00E9'}, U"\u00E9", true}),
    [](const auto& info) { return std::string(info.param.name); });

// This lets a caller pass one flag through several calls and learn at the end whether any text was
// malformed.
TEST(Utf8Decode, InvalidFlagIsNotResetByGoodText) {
    bool invalid = true;
    Decode("fine", Malformed::Replace, &invalid);
    EXPECT_TRUE(invalid);
}

TEST(Utf8DecodeAt, GivesTheLengthOfEachCharacter) {
    const std::string text = "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80\xFF";
    struct Step {
        std::size_t pos;
        char32_t codepoint;
        std::size_t length;
        bool valid;
    };
    // Each position is the one before plus its length: 0, 1, 3, 6, 10. A malformed byte has length
    // 1, so a loop that adds the length still moves past it.
    const Step steps[] = {{0, U'a', 1, true},         {1, 0xE9, 2, true},   {3, 0x3042, 3, true},
                          {6, 0x1F600, 4, true},      {10, R, 1, false}};
    for (const Step& s : steps) {
        const DecodedChar d = DecodeAt(text, s.pos);
        EXPECT_EQ(d.codepoint, s.codepoint) << s.pos;
        EXPECT_EQ(d.length, s.length) << s.pos;
        EXPECT_EQ(d.valid, s.valid) << s.pos;
    }
}

TEST(Utf8Encode, WritesEachLengthAndReplacesWhatCannotBeEncoded) {
    struct Case {
        char32_t codepoint;
        std::string bytes;
    };
    // The valid rows stand on both sides of each change of length: 7F and 80, 7FF and 800, FFFF
    // and 10000. The NUL row needs the counted constructor, because a string built from a plain
    // "\0" literal would be empty.
    const Case cases[] = {
        {0x00, std::string(1, '\0')}, {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},           {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},      {0x3042, "\xE3\x81\x82"},
        {0xFFFF, "\xEF\xBF\xBF"},     {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},     {0xDFFF, "\xEF\xBF\xBD"},  // surrogates
        {0x110000, "\xEF\xBF\xBD"},   {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode(c.codepoint), c.bytes) << std::hex << static_cast<unsigned>(c.codepoint);
        // Starting from "x" shows that Append adds to the text and does not replace it.
        std::string appended = "x";
        Append(c.codepoint, appended);
        EXPECT_EQ(appended, "x" + c.bytes);
    }
}

TEST(Utf8Encode, RoundTripsDecodedText) {
    const std::u32string text = U"I'm \u00E9t\u00E9, \u4F1A\u8B70\u3002 \U0001F600";
    EXPECT_EQ(Decode(Encode(text)), text);
}

// A count beyond the end gives the whole text, and a cut falls between characters, so one
// character of 会議 is three bytes. Malformed bytes are left out of the result as well as out of the
// count.
TEST(Utf8FirstCharacters, CountsCodePointsNotBytes) {
    struct Case {
        std::string text;
        std::size_t count;
        std::string first;
    };
    const Case cases[] = {
        {"Could you send me", 15, "Could you send "},
        {"short", 15, "short"},
        {"", 3, ""},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9"},
        {"\xE4\xBC\x9A\xE8\xAD\xB0", 1, "\xE4\xBC\x9A"},
        {"a\xFF" "bc", 2, "ab"},  // a malformed byte is not a character
        {"abc", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FirstCharacters(c.text, c.count), c.first) << c.text;
}

}  // namespace
}  // namespace Vell::Engine::Text
