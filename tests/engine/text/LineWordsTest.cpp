/*
 * Checks how a line is cut into words and that the different ways of cutting it agree.
 * ExpectedWords gives lower-case words, LineWords gives words with byte ranges in the UTF-8 line,
 * LineWordSpans gives ranges in code points of the decoded line, and NormaliseLine followed by
 * SplitAtSpaces gives the bare texts. One table of lines goes through all of them in a single
 * parameterised test, and smaller tests pin the steps alone. Words are parted by U+0020 only, and
 * characters that are neither white space nor word characters drop out of the text.
 */
#include <gtest/gtest.h>

#include "engine/text/LineWords.h"
#include "engine/text/Utf8.h"

namespace Vell::Engine::Text {
namespace {

using Words = std::vector<std::string>;

// expected and shown pair up by index but differ in more than case. A shown word is the unbroken
// slice from its first to its last word character, so punctuation inside it stays: "e-mail" is
// shown where "email" is expected. White space at a word's edge does the opposite: in "it's \n9am"
// the line break stays in the expected text but lies outside the shown slice.
struct LineCase {
    const char* name;
    std::string line;
    Words expected;  // lower case, what the learner must say
    Words shown;     // the words' places in the line, as written
};

class LineWordRule : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineWordRule, GivesTheExpectedWordsAndWhereTheyStand) {
    const LineCase& c = GetParam();
    EXPECT_EQ(ExpectedWords(c.line), c.expected);

    const std::vector<LineWord> words = LineWords(c.line);
    Words shown;
    Words kept;
    for (const LineWord& word : words) {
        // The range counts bytes, so it can cut the UTF-8 line directly without decoding it.
        shown.push_back(c.line.substr(word.bytes.first, word.bytes.count));
        kept.push_back(word.text);
    }
    EXPECT_EQ(shown, c.shown);
    // The kept texts are the pieces of the normalised line, in order.
    EXPECT_EQ(kept, SplitAtSpaces(NormaliseLine(c.line)));

    // The same words, counted in code points of the decoded line.
    const std::u32string decoded = Decode(c.line);
    Words shownFromDecoded;
    for (const WordSpan& span : LineWordSpans(decoded)) {
        shownFromDecoded.push_back(Encode(std::u32string_view(decoded).substr(span.first, span.count)));
    }
    // Equal sizes mean that the line has no malformed byte, so its decoded slices encode back to
    // the same bytes. For ab FF cd the sizes are 4 and 5, and the slice would encode U+FFFD as EF
    // BF BD in place of FF, so only the number of words can be compared.
    if (Decode(c.line, Malformed::Skip).size() == decoded.size()) {
        EXPECT_EQ(shownFromDecoded, c.shown);
    } else {
        EXPECT_EQ(shownFromDecoded.size(), c.shown.size());  // U+FFFD drops like the bytes it replaced
    }
}

// A piece with nothing left after dropping is no word: "Wait - what?" gives two words, and the
// lone FF between two spaces gives none. Dropping also joins what it stood between, so "10:30"
// becomes "1030" and "$1,000" becomes "1000", while the shown slice leaves out the dollar sign but
// keeps the comma. In the markup row the tag letters are ordinary letters, so the slice runs from
// the first u to the last: "u>meeting</u".
INSTANTIATE_TEST_SUITE_P(
    Cases, LineWordRule,
    ::testing::Values(
        LineCase{"Ascii", "I'm fine, thanks.", {"i'm", "fine", "thanks"}, {"I'm", "fine", "thanks"}},
        LineCase{"Sentence", "We need the final report today.",
                 {"we", "need", "the", "final", "report", "today"},
                 {"We", "need", "the", "final", "report", "today"}},
        LineCase{"Japanese", "\xE3\x81\xAF\xE3\x81\x84\xE3\x80\x81\xE3\x82\x8F\xE3\x81\x8B\xE3\x82\x8A\xE3\x81\xBE"
                             "\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82",  // はい、わかりました。
                 {"\xE3\x81\xAF\xE3\x81\x84\xE3\x82\x8F\xE3\x81\x8B\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F"},
                 {"\xE3\x81\xAF\xE3\x81\x84\xE3\x80\x81\xE3\x82\x8F\xE3\x81\x8B\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x97"
                  "\xE3\x81\x9F"}},
        LineCase{"JapaneseWithSpaces", "\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAF 10\xE6\x99\x82\xE3\x80\x82",  // 会議は 10時。
                 {"\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAF", "10\xE6\x99\x82"},
                 {"\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAF", "10\xE6\x99\x82"}},
        LineCase{"Accents", "\xC3\x89T\xC3\x89 at the Caf\xC3\xA9", {"\xC3\xA9t\xC3\xA9", "at", "the", "caf\xC3\xA9"},
                 {"\xC3\x89T\xC3\x89", "at", "the", "Caf\xC3\xA9"}},
        LineCase{"CombiningMark", "cafe\xCC\x81!", {"cafe\xCC\x81"}, {"cafe\xCC\x81"}},
        LineCase{"Quotes", "\"Quoted\" (words)", {"quoted", "words"}, {"Quoted", "words"}},
        LineCase{"CurlyQuotes", "\xE2\x80\x9CSmart\xE2\x80\x9D quotes", {"smart", "quotes"}, {"Smart", "quotes"}},
        LineCase{"StraightApostrophes", "Don't say 'no' at o'clock", {"don't", "say", "'no'", "at", "o'clock"},
                 {"Don't", "say", "'no'", "at", "o'clock"}},
        LineCase{"CurlyApostropheDropped", "I\xE2\x80\x99m here", {"im", "here"}, {"I\xE2\x80\x99m", "here"}},
        LineCase{"CurlySingleQuotesAtEdges", "\xE2\x80\x98Yes,\xE2\x80\x99 she said", {"yes", "she", "said"},
                 {"Yes", "she", "said"}},
        LineCase{"Hyphen", "Send the e-mail now.", {"send", "the", "email", "now"}, {"Send", "the", "e-mail", "now"}},
        LineCase{"LoneDash", "Wait - what?", {"wait", "what"}, {"Wait", "what"}},
        LineCase{"DoubleDash", "We  need -- the report!", {"we", "need", "the", "report"},
                 {"We", "need", "the", "report"}},
        LineCase{"Numbers", "Meet at 10:30, room 4B.", {"meet", "at", "1030", "room", "4b"},
                 {"Meet", "at", "10:30", "room", "4B"}},
        LineCase{"Money", "It costs $1,000.", {"it", "costs", "1000"}, {"It", "costs", "1,000"}},
        LineCase{"FullWidthDigits", "\xEF\xBC\x93\xE6\x99\x82", {"\xEF\xBC\x93\xE6\x99\x82"},
                 {"\xEF\xBC\x93\xE6\x99\x82"}},
        LineCase{"InvalidByte", "bad \xFF byte", {"bad", "byte"}, {"bad", "byte"}},
        LineCase{"InvalidInsideWord", "ab\xFF" "cd", {"abcd"}, {"ab\xFF" "cd"}},
        LineCase{"OverlongSlashIsNoSlash", "a\xC0\xAF" "b", {"ab"}, {"a\xC0\xAF" "b"}},
        LineCase{"CutShortAtEnd", "caf\xC3", {"caf"}, {"caf"}},
        LineCase{"Empty", "", {}, {}},
        LineCase{"OnlySpaces", "   ", {}, {}},
        LineCase{"OnlyPunctuation", "...!?", {}, {}},
        LineCase{"OnlyJapanesePunctuation", "\xE3\x80\x82\xE3\x80\x81 \xE2\x80\x94", {}, {}},
        LineCase{"LeadingAndTrailingSpaces", "  Leading and trailing  ", {"leading", "and", "trailing"},
                 {"Leading", "and", "trailing"}},
        LineCase{"TabStaysInsideAWord", "a\tb c", {"a\tb", "c"}, {"a\tb", "c"}},
        LineCase{"LineBreakStaysInsideAWord", "two\nlines", {"two\nlines"}, {"two\nlines"}},
        LineCase{"LineBreakAtAWordsEdge", "it's \n9am", {"it's", "\n9am"}, {"it's", "9am"}},
        LineCase{"WordOfWhiteSpaceOnly", "a \t b", {"a", "\t", "b"}, {"a", "\t", "b"}},
        LineCase{"NoBreakSpaceStaysInsideAWord", "Mr\xC2\xA0Smith", {"mr\xC2\xA0smith"}, {"Mr\xC2\xA0Smith"}},
        LineCase{"Markup", "The <u>meeting</u>", {"the", "umeetingu"}, {"The", "u>meeting</u"}}),  // markup is text here
    [](const auto& info) { return std::string(info.param.name); });

// Normalising only removes characters. It keeps the case and does not close the gap that is left:
// "bad \xFF byte" keeps both spaces around the lost byte, and it is the split that later ignores
// the double space.
TEST(LineWordsNormalise, KeepsWhiteSpaceLettersDigitsAndApostrophes) {
    struct Case {
        const char* text;
        const char* normalised;
    };
    const Case cases[] = {
        {"I'm fine, thanks.", "I'm fine thanks"},
        {"Don't go, Mr. Smith!", "Don't go Mr Smith"},
        {"The <u>meeting</u> starts at 9:30.", "The umeetingu starts at 930"},
        {"\"Quoted\" \xE2\x80\x9Csmart\xE2\x80\x9D text", "Quoted smart text"},
        {"Send the e-mail now.", "Send the email now"},
        {"Two  spaces\tand a tab", "Two  spaces\tand a tab"},
        {"a\tb,\nc", "a\tb\nc"},
        {"Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x80\x82", "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        {"bad \xFF byte", "bad  byte"},
        {"...!?", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NormaliseLine(c.text), c.normalised) << c.text;
}

// Leading, trailing and repeated spaces give no empty pieces, so a text of spaces alone gives an
// empty list, just as the empty text does.
TEST(LineWordsSplit, CutsAtSpacesOnly) {
    EXPECT_EQ(SplitAtSpaces(" I'm  fine thanks"), (Words{"I'm", "fine", "thanks"}));
    EXPECT_EQ(SplitAtSpaces("a\tb c"), (Words{"a\tb", "c"}));
    EXPECT_EQ(SplitAtSpaces("   "), Words{});
    EXPECT_EQ(SplitAtSpaces(""), Words{});
}

TEST(LineWordSpans, CountInCodePointsOfTheDecodedText) {
    const std::u32string line = U"\u300CHello,\u300D it's \u4F1A\u8B70!";
    // 「 is code point 0, so Hello starts at 1 and has 5. The comma, 」 and the space are 6 to 8,
    // which puts it's at 9 with 4, and after the space at 13 the two kanji start at 14.
    EXPECT_EQ(LineWordSpans(line), (std::vector<WordSpan>{{1, 5}, {9, 4}, {14, 2}}));
    const std::vector<LineWord> words = LineWords(Encode(line));
    // ASSERT stops the test here on a wrong size, so words[0] is not read from an empty list.
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].bytes, (WordSpan{3, 5}));  // after the three bytes of 「
}

}  // namespace
}  // namespace Vell::Engine::Text
