#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/utilities/StringExtensions.h"

using Vell::ChallengeUtility::StringExtensions;
using Words = std::vector<std::string>;

namespace {

struct WordCase {
    const char* text;
    Words words;
};

TEST(StringExtensions, ToWordArrayFollowsTheWordNumbering) {
    const WordCase cases[] = {
        {"Hello, it's 9am!", {"Hello", "it's", "9am"}},
        {"", {}},
        {"  . . .  ", {}},
        {"don't stop", {"don't", "stop"}},
        {"e-mail", {"e", "mail"}},
        {"Nice to meet you, Ms Brown.", {"Nice", "to", "meet", "you", "Ms", "Brown"}},
        {"tab\tand\nnewline", {"tab", "and", "newline"}},
        {"caf\xC3\xA9 au lait", {"caf\xC3\xA9", "au", "lait"}},      // letters outside ASCII stay in the word
        {"it\xE2\x80\x99s", {"it", "s"}},                           // a curly quote is not the apostrophe
        {"bad\xFF" "byte", {"bad", "byte"}},                         // an invalid byte is a blank
        {"\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x80\x82", {"\xE4\xBC\x9A\xE8\xAD\xB0"}},  // Japanese full stop dropped
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringExtensions::ToWordArray(c.text), c.words) << c.text;
        EXPECT_EQ(StringExtensions::CountWords(c.text), static_cast<int>(c.words.size())) << c.text;
    }
}

TEST(StringExtensions, TagsUnderlineAndItalicAreRemovedOtherMarkupStays) {
    EXPECT_EQ(StringExtensions::GetEnglishTextWithOutTags("<u>Nice</u> to <i>meet</i> <b>you</b>"),
              "Nice to meet <b>you</b>");
    EXPECT_EQ(StringExtensions::GetEnglishTextWithOutTags("<u><u>x</u></u>"), "x");
    EXPECT_EQ(StringExtensions::GetEnglishTextWithOutTags("<<u>i>"), "");     // the tags are removed in turn
    EXPECT_EQ(StringExtensions::GetEnglishTextWithOutTags("<<u>u>"), "<u>");  // one pass per tag
    EXPECT_EQ(StringExtensions::GetEnglishTextWithOutTags(""), "");
}

struct KeyWordCase {
    const char* text;
    std::vector<std::string> keyWords;
    std::vector<int> indexes;
};

TEST(StringExtensions, KeyWordIndexesAreWordPositionsOfFirstOccurrences) {
    const KeyWordCase cases[] = {
        {"Nice to meet you, Ms Brown", {"meet you"}, {2, 3}},
        {"Nice to meet you, Ms Brown", {"Brown", "Nice"}, {5, 0}},
        {"Nice to meet you, Ms Brown", {"brown"}, {}},                 // case-sensitive
        {"Nice to meet you, Ms Brown", {"absent", "to"}, {1}},
        {"to be or not to be", {"to be", "be"}, {0, 1, 1}},            // first occurrences; repeats kept
        {"I'll e-mail you", {"e-mail", "you"}, {1, 2}},               // e-mail is one word, as the recogniser counts
        {"Nice to meet you, Ms Brown.", {"Brown"}, {5}},                // punctuation at a word's edge
        {"anything", {}, {}},
        {"anything", {""}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringExtensions::GetKeyWordIndexes(c.text, c.keyWords), c.indexes) << c.text;
    }
}

// A key word is found only as a whole word (and a phrase only as whole
// consecutive words), never inside a longer word.
TEST(StringExtensions, KeyWordsMatchWholeWordsOnly) {
    const KeyWordCase cases[] = {
        {"within the city", {"in"}, {}},
        {"within the city", {"in", "city"}, {2}},
        {"within the city", {"with"}, {}},
        {"Thanks for the theatre tickets", {"the"}, {2}},
        {"Thanks for the theatre tickets", {"theatre"}, {3}},
        {"I can't cancel it", {"can"}, {}},                               // not inside "can't" or "cancel"
        {"They meet at the meeting room", {"meeting room"}, {4, 5}},
        {"The meetings meet here", {"meet here"}, {2, 3}},
        {"The meetings meet here", {"meet"}, {2}},
        {"in the morning, in the office", {"in the office"}, {3, 4, 5}},  // the first whole-phrase occurrence
        {"the report, the final report", {"the report"}, {0, 1}},
        {"report the final", {"the report"}, {}},                         // words out of order
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringExtensions::GetKeyWordIndexes(c.text, c.keyWords), c.indexes) << c.text;
    }
}

TEST(StringExtensions, ToColorParsesHtmlColoursAndFallsBackToRed) {
    EXPECT_EQ(StringExtensions::ToColor("#F08000").ToHex(), "#F08000FF");
    EXPECT_EQ(StringExtensions::ToColor("#8C8C8C").ToHex(), "#8C8C8CFF");
    EXPECT_EQ(StringExtensions::ToColor("#00800080").ToHex(), "#00800080");
    for (const char* bad : {"", "#12", "#GG0000", "not a colour", "#1234567"}) {
        EXPECT_EQ(StringExtensions::ToColor(bad).ToHex(), "#FF0000FF") << bad;
    }
}

}  // namespace
