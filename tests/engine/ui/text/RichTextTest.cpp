/*
 * Checks how RichText::Parse turns tagged source into characters with styles and colours, and into
 * numbered words. Tag and word rules are tables of cases run by one parameterised test each, and
 * small helpers flatten a parsed text so that it can be compared as a whole. Character indices
 * count characters of the plain text, without tags and not in bytes. A character holds a current
 * colour, which the setters change, and a style colour, which ResetColors brings back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/text/RichText.h"

using namespace Vell::Engine;

namespace {

// One letter per character: '.' plain, 'u' underlined, 'i' italic, 'b' both.
std::string Styles(const RichText& text) {
    std::string out;
    // Comparing the result also checks the number of characters, since a missing or extra one
    // changes its length.
    for (const auto& c : text.Characters()) out += c.underline ? (c.italic ? 'b' : 'u') : (c.italic ? 'i' : '.');
    return out;
}

std::vector<std::string> WordTexts(const RichText& text) {
    std::vector<std::string> out;
    for (int k = 0; k < text.WordCount(); ++k) out.push_back(text.WordText(k));
    return out;
}

std::vector<Color32> Colors(const RichText& text) {
    std::vector<Color32> out;
    for (const auto& c : text.Characters()) out.push_back(c.color);
    return out;
}

const Color32 kBlack{0, 0, 0, 255};
const Color32 kRed{255, 0, 0, 255};
const Color32 kGreen{0, 255, 0, 255};
const Color32 kBlue{0, 0, 255, 255};

// The styles string needs one letter per character of plain, not per byte: "きょうは" takes four.
struct TagCase {
    const char* source;
    const char* plain;
    const char* styles;
};

class TagParsing : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagParsing, GivesThePlainTextAndTheStyleOfEachCharacter) {
    const TagCase& c = GetParam();
    RichText text = RichText::Parse(c.source, kBlack);
    EXPECT_EQ(text.PlainText(), c.plain) << c.source;
    EXPECT_EQ(Styles(text), c.styles) << c.source;
}

// A closing tag ends the latest open tag of its own kind and leaves others open. In
// "<i><u>a</i>b</u>c" the 'b' stays underlined, and in "<u><u>a</u>b</u>c" the first close leaves
// one underline in force. A tag that is unknown or has a bad value stays in the text in full, so
// "<color=#12>a" gives 12 plain characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagParsing,
    ::testing::Values(TagCase{"<u>ab</u>c", "abc", "uu."},                 //
                      TagCase{"<u>a<i>b</i></u>c", "abc", "ub."},          // nested
                      TagCase{"<i><u>a</i>b</u>c", "abc", "bu."},          // crossing closes
                      TagCase{"<u><u>a</u>b</u>c", "abc", "uu."},          // the same tag twice
                      TagCase{"<U>a</U><I>b</I>", "ab", "ui"},             // names ignore case
                      TagCase{"<i>open to the end", "open to the end", "iiiiiiiiiiiiiii"},
                      TagCase{"</u>a</i>", "a", "."},                      // nothing to close: dropped
                      TagCase{"a<x>b", "a<x>b", "....."},                  // unknown tag stays
                      TagCase{"a<u b", "a<u b", "....."},                  // no '>'
                      TagCase{"a < b > c", "a < b > c", "........."},      // not a tag
                      TagCase{"<<u>a</u>", "<a", ".u"},                    // '<' inside: first one literal
                      TagCase{"<u >a", "<u >a", "....."},                  // space in the name
                      TagCase{"<color=red>a", "<color=red>a", "............"},
                      TagCase{"<color=#12>a", "<color=#12>a", "............"},
                      TagCase{"<color=#GG0000>a", "<color=#GG0000>a", "................"},
                      TagCase{"<color>a", "<color>a", "........"},
                      TagCase{"a<br>b", "a\nb", "..."},
                      TagCase{"a<BR>b<br/>c", "a\nb\nc", "....."},
                      TagCase{"<u>きょう</u>は", "きょうは", "uuu."}));

TEST(RichTextTags, AreLiteralWhenTagsAreNotInterpreted) {
    // With interpretation off, even <br> stays as typed: eight characters for the underlined part
    // and four for the break.
    RichText text = RichText::Parse("<u>a</u><br>", kBlack, false);
    EXPECT_EQ(text.PlainText(), "<u>a</u><br>");
    EXPECT_EQ(Styles(text), "............");
}

TEST(RichTextTags, ColoursNestAndCloseToTheOuterColour) {
    // There are two opening tags and three closing ones. The colour goes back to red after 'b' and
    // to the base colour after 'c', and the third close has nothing to end and is dropped. The
    // value may stand in quotes.
    RichText text = RichText::Parse("<color=#FF0000>a<color=\"#00FF00\">b</color>c</color>d</color>e", kBlack);
    ASSERT_EQ(text.PlainText(), "abcde");
    EXPECT_EQ(Colors(text), (std::vector<Color32>{kRed, kGreen, kRed, kBlack, kBlack}));
    for (const auto& c : text.Characters()) EXPECT_EQ(c.styleColor, c.color);
}

TEST(RichTextTags, TagAlphaIsReadAndCappedByTheBaseAlpha) {
    RichText opaque = RichText::Parse("<color=#00FF0080>a</color>b", kBlack);
    EXPECT_EQ(Colors(opaque), (std::vector<Color32>{{0, 255, 0, 0x80}, kBlack}));
    // A tag without alpha digits means 0xFF, which the base alpha brings down to 0x40. This way a
    // tagged word cannot be more opaque than its label.
    RichText faint = RichText::Parse("<color=#00FF00>a", Color32{0, 0, 0, 0x40});
    EXPECT_EQ(faint.Characters()[0].color, (Color32{0, 255, 0, 0x40}));
}

TEST(RichTextTags, InvalidUtf8BecomesReplacementCharactersAndIsReported) {
    // The literal is split after \xFF because 'b' is a hex digit and would otherwise be read as
    // part of the escape. The two bytes at the end begin a three-byte sequence that is cut short,
    // and each of them gives its own replacement character.
    RichText text = RichText::Parse("a\xFF" "b\xE3\x81", kBlack);
    EXPECT_TRUE(text.HadInvalidUtf8());
    EXPECT_EQ(text.PlainText(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_FALSE(RichText::Parse("good", kBlack).HadInvalidUtf8());
}

struct WordCase {
    const char* source;
    std::vector<std::string> words;
};

class WordList : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordList, FollowsTheAppsWordNumbering) {
    const WordCase& c = GetParam();
    RichText text = RichText::Parse(c.source, kBlack);
    EXPECT_EQ(WordTexts(text), c.words) << c.source;
}

// Text is split at spaces, then punctuation is trimmed from both ends while marks inside stay:
// "e-mail" and "it's" are single words. A piece with nothing left gets no number, so in "Wait -
// what?" the word "what" has index 1. Tags do not split words.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordList,
    ::testing::Values(WordCase{"Hello, it's 9am!", {"Hello", "it's", "9am"}},
                      WordCase{"e-mail", {"e-mail"}},
                      WordCase{"Send the e-mail now.", {"Send", "the", "e-mail", "now"}},
                      WordCase{"I'm fine, thanks.", {"I'm", "fine", "thanks"}},
                      WordCase{"\"Quoted\" (words)", {"Quoted", "words"}},
                      WordCase{"Wait - what?", {"Wait", "what"}},  // a lone dash is no word
                      WordCase{" . .. ", {}},
                      WordCase{"", {}},
                      WordCase{"<u>take</u> <u>care</u>", {"take", "care"}},
                      WordCase{"e<u>-</u>mail", {"e-mail"}},
                      WordCase{"two<br>lines", {"two\nlines"}},  // only a space separates words
                      WordCase{"double  space", {"double", "space"}},
                      WordCase{"はい、わかりました。", {"はい、わかりました"}}));

TEST(RichTextWords, HaveTheirFirstCharacterAndCount) {
    RichText text = RichText::Parse("Hello, <u>it's</u> 9am!", kBlack);
    ASSERT_EQ(text.WordCount(), 3);
    // A word is its first character and its length, counted without tags. The comma at 5 and the
    // space at 6 belong to no word, so "it's" starts at 7.
    EXPECT_EQ(text.Words()[0], (RichWord{0, 5}));
    EXPECT_EQ(text.Words()[1], (RichWord{7, 4}));
    EXPECT_EQ(text.Words()[2], (RichWord{12, 3}));
    EXPECT_EQ(text.WordOfCharacter(4), 0);
    EXPECT_EQ(text.WordOfCharacter(5), std::nullopt);  // the comma
    EXPECT_EQ(text.WordOfCharacter(14), 2);
    EXPECT_EQ(text.WordOfCharacter(15), std::nullopt);  // the '!'
    RichText mail = RichText::Parse("e-mail", kBlack);
    ASSERT_EQ(mail.WordCount(), 1);
    EXPECT_EQ(mail.Words()[0], (RichWord{0, 6}));
}

TEST(RichTextColours, SettingWordTwoChangesExactlyItsCharacters) {
    RichText text = RichText::Parse("Hello, it's 9am!", kBlack);
    std::vector<Color32> expected = Colors(text);
    ASSERT_TRUE(text.SetWordColor(2, kRed));
    // "9am" covers characters 12 to 14. The '!' at 15 must keep its colour.
    for (int i = 12; i < 15; ++i) expected[i] = kRed;
    EXPECT_EQ(Colors(text), expected);
    // The style colour is kept for a reset.
    EXPECT_EQ(text.Characters()[12].styleColor, kBlack);
    text.ResetColors();
    EXPECT_EQ(Colors(text), std::vector<Color32>(16, kBlack));
}

TEST(RichTextColours, AWordIndexOutsideTheWordsChangesNothing) {
    RichText text = RichText::Parse("Hello, it's 9am!", kBlack);
    std::vector<Color32> before = Colors(text);
    // Three words have the indices 0 to 2, so 3 is the first one refused. A text without words
    // refuses 0 as well.
    EXPECT_FALSE(text.SetWordColor(3, kRed));
    EXPECT_FALSE(text.SetWordColor(100, kRed));
    EXPECT_FALSE(text.SetWordColor(-1, kRed));
    EXPECT_EQ(Colors(text), before);
    RichText empty = RichText::Parse("", kBlack);
    EXPECT_FALSE(empty.SetWordColor(0, kRed));
}

TEST(RichTextColours, CharacterColoursReadAndSetWithinRange) {
    RichText text = RichText::Parse("<color=#0000FF>ab</color>c", kBlack);
    EXPECT_EQ(text.CharacterColor(0), kBlue);
    EXPECT_EQ(text.CharacterColor(2), kBlack);
    // Three characters allow 0 to 2. Outside that range reading gives no value and setting returns
    // false without changing a colour.
    EXPECT_EQ(text.CharacterColor(3), std::nullopt);
    EXPECT_EQ(text.CharacterColor(-1), std::nullopt);
    EXPECT_TRUE(text.SetCharacterColor(2, kGreen));
    EXPECT_FALSE(text.SetCharacterColor(3, kGreen));
    EXPECT_EQ(Colors(text), (std::vector<Color32>{kBlue, kBlue, kGreen}));
}

TEST(RichTextColours, FirstVisibleColourSkipsWhiteSpace) {
    RichText text = RichText::Parse("  <color=#FF0000>a</color>b", kBlack);
    EXPECT_EQ(text.FirstVisibleColor(), kRed);
    // A space does carry a colour, but it is skipped in the search, so the first visible one
    // remains that of 'a'.
    text.SetCharacterColor(0, kGreen);  // a space: not visible
    EXPECT_EQ(text.FirstVisibleColor(), kRed);
    EXPECT_EQ(RichText::Parse("   ", kBlack).FirstVisibleColor(), std::nullopt);
}

TEST(Color32Hex, ReadsSixOrEightDigitsAfterAHash) {
    EXPECT_EQ(Color32::FromHex("#F08000"), (Color32{0xF0, 0x80, 0x00, 0xFF}));
    EXPECT_EQ(Color32::FromHex("#a0a0a080"), (Color32{0xA0, 0xA0, 0xA0, 0x80}));
    // The hash is required, the digit count must be six or eight, and one bad digit refuses the
    // whole value. Reading takes either letter case, and writing gives capitals with the alpha
    // included.
    EXPECT_EQ(Color32::FromHex("F08000"), std::nullopt);
    EXPECT_EQ(Color32::FromHex("#F0800"), std::nullopt);
    EXPECT_EQ(Color32::FromHex("#F08000X0"), std::nullopt);
    EXPECT_EQ((Color32{0x8C, 0x8C, 0x8C, 0xFF}).ToHex(), "#8C8C8CFF");
}

}  // namespace
