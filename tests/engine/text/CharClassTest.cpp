/*
 * Pins down the character classes and the lower-casing of the text code, first for single code
 * points and then for whole UTF-8 strings. A table of named code points drives one parameterised
 * test, which checks five predicates against three stored answers, since the letter-or-digit and
 * word-character answers follow from the other columns. A second table holds pairs for the
 * lower-case mapping. The last test switches the C locale, which the whole process shares, and
 * must put it back before other tests run.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "engine/text/CharClass.h"

namespace Vell::Engine::Text {
namespace {

// The name ends up in the test's own name through the lambda of the instantiation, so it must be
// unique in the table and hold only ASCII letters, digits or underscores, as GoogleTest demands.
struct ClassCase {
    const char* name;
    char32_t c;
    bool letter;
    bool digit;
    bool space;
};

class CharClasses : public ::testing::TestWithParam<ClassCase> {};

TEST_P(CharClasses, MatchUnicode) {
    const ClassCase& c = GetParam();
    EXPECT_EQ(IsLetter(c.c), c.letter);
    EXPECT_EQ(IsDigit(c.c), c.digit);
    EXPECT_EQ(IsLetterOrDigit(c.c), c.letter || c.digit);
    EXPECT_EQ(IsWhiteSpace(c.c), c.space);
    // The straight apostrophe U+0027 is the one word character that is neither letter nor digit:
    // its row has three false flags and must still give true here, while the curly U+2019 must
    // give false.
    EXPECT_EQ(IsWordCharacter(c.c), c.letter || c.digit || c.c == U'\'');
}

// The rows sit at the edges of the classes. U+200B is not white space in spite of its name, U+0301
// counts as a letter so that a separate accent stays in its word, and 0x110000, one past the
// largest code point, must be in no class.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharClasses,
    ::testing::Values(ClassCase{"LowerA", U'a', true, false, false}, ClassCase{"UpperZ", U'Z', true, false, false},
                      ClassCase{"Digit0", U'0', false, true, false}, ClassCase{"Digit9", U'9', false, true, false},
                      ClassCase{"Apostrophe", U'\'', false, false, false},
                      ClassCase{"CurlyApostrophe", 0x2019, false, false, false},
                      ClassCase{"Hyphen", U'-', false, false, false}, ClassCase{"Underscore", U'_', false, false, false},
                      ClassCase{"At", U'@', false, false, false}, ClassCase{"Space", U' ', false, false, true},
                      ClassCase{"Tab", U'\t', false, false, true}, ClassCase{"Newline", U'\n', false, false, true},
                      ClassCase{"CarriageReturn", U'\r', false, false, true},
                      ClassCase{"Nul", U'\0', false, false, false},
                      ClassCase{"NoBreakSpace", 0xA0, false, false, true},
                      ClassCase{"IdeographicSpace", 0x3000, false, false, true},
                      ClassCase{"LineSeparator", 0x2028, false, false, true},
                      ClassCase{"ZeroWidthSpace", 0x200B, false, false, false},
                      ClassCase{"EAcute", 0xE9, true, false, false}, ClassCase{"UpperEAcute", 0xC9, true, false, false},
                      ClassCase{"Multiplication", 0xD7, false, false, false},
                      ClassCase{"CombiningAcute", 0x301, true, false, false},
                      ClassCase{"Sigma", 0x3A3, true, false, false}, ClassCase{"CyrillicDe", 0x414, true, false, false},
                      ClassCase{"Hiragana", 0x3042, true, false, false}, ClassCase{"Katakana", 0x30A2, true, false, false},
                      ClassCase{"ProlongedSoundMark", 0x30FC, true, false, false},
                      ClassCase{"Kanji", 0x65E5, true, false, false},
                      ClassCase{"KanjiExtensionB", 0x20000, true, false, false},
                      ClassCase{"IdeographicComma", 0x3001, false, false, false},
                      ClassCase{"IdeographicFullStop", 0x3002, false, false, false},
                      ClassCase{"CornerBracket", 0x300C, false, false, false},
                      ClassCase{"FullWidthA", 0xFF21, true, false, false},
                      ClassCase{"FullWidthDigit", 0xFF10, false, true, false},
                      ClassCase{"FullWidthExclamation", 0xFF01, false, false, false},
                      ClassCase{"ArabicIndicThree", 0x663, false, true, false},
                      ClassCase{"EmDash", 0x2014, false, false, false},
                      ClassCase{"Replacement", 0xFFFD, false, false, false},
                      ClassCase{"Emoji", 0x1F600, false, false, false},
                      ClassCase{"PastLargest", 0x110000, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CharClassLower, UsesTheSimpleUnicodeMapping) {
    struct Case {
        char32_t upper;
        char32_t lower;
    };
    const Case cases[] = {
        {U'A', U'a'}, {U'Z', U'z'}, {U'a', U'a'}, {U'1', U'1'}, {U'\'', U'\''},
        {0xC9, 0xE9},       // É
        {0xC4, 0xE4},       // Ä
        {0xDF, 0xDF},       // ß has no single lower case
        {0x100, 0x101},     // Ā, an alternating pair
        {0x101, 0x101},
        {0x130, U'i'},      // İ
        {0x3A3, 0x3C3},     // Σ
        {0x414, 0x434},     // Д
        {0x401, 0x451},     // Ё
        {0xFF21, 0xFF41},   // Ａ
        {0x3042, 0x3042},   // あ
        {0x10400, 0x10428}, // Deseret
    };
    // The cast makes a failure print the code point as a hex number, for example c9 for the É row.
    for (const Case& c : cases) EXPECT_EQ(ToLower(c.upper), c.lower) << std::hex << static_cast<unsigned>(c.upper);
}

TEST(CharClassLower, LowersUtf8TextAndDropsMalformedBytes) {
    EXPECT_EQ(ToLower("I'm \xC3\x89T\xC3\x89 \xE4\xBC\x9A"), "i'm \xC3\xA9t\xC3\xA9 \xE4\xBC\x9A");
    // The literal is split because C is a hex digit: written together, the escape would run on and
    // take it in.
    EXPECT_EQ(ToLower("AB\xFF" "C"), "abc");
    EXPECT_EQ(ToLower(""), "");
}

// The classes are built in: the process locale (which decides iswalpha and
// towlower) changes nothing.
TEST(CharClassLocale, DoesNotFollowTheProcessLocale) {
    // A null locale only asks for the current name. The answer is copied because later setlocale
    // calls may overwrite the returned buffer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "C.UTF-8"}) {
        // setlocale gives null and changes nothing when a locale is not installed, so that name is
        // skipped. "C" exists everywhere, so the checks run at least once.
        if (!std::setlocale(LC_ALL, locale)) continue;
        EXPECT_TRUE(IsLetter(0xE9)) << locale;
        EXPECT_TRUE(IsLetter(0x3042)) << locale;
        EXPECT_EQ(ToLower(0xC9), 0xE9u) << locale;
        EXPECT_TRUE(IsWhiteSpace(0xA0)) << locale;
    }
    // The checks above are EXPECT and not ASSERT, so a failure still gets here and the locale is
    // restored.
    std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
}  // namespace Vell::Engine::Text
