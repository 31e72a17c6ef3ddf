/*
 * Checks the three text steps that turn a sentence into numbered words. ExpectedWords lower-cases
 * and drops punctuation, NormaliseText strips punctuation but leaves case and white space alone,
 * and SplitAtSpaces cuts without changing the pieces. A word's place in the resulting list is its
 * number, so an extra or missing piece would shift every word after it.
 */
#include <gtest/gtest.h>

#include "recognizer/WordIndex.h"

namespace Vell::Recognizer {
namespace {

using Words = std::vector<std::string>;

// A hyphen is removed, not cut at, so "e-mail" stays one word and "now" keeps index 3.
TEST(WordIndex, ExpectedWordsFollowTheAppsNumbering) {
    struct Case { const char* text; Words words; };
    const std::vector<Case> cases = {
        {"I'm fine, thanks.", {"i'm", "fine", "thanks"}},
        {"Send the e-mail now.", {"send", "the", "email", "now"}},
        {"We  need -- the report!", {"we", "need", "the", "report"}},  // "--" leaves an empty piece
        {"  Leading and trailing  ", {"leading", "and", "trailing"}},
        {"Meet at 10 o'clock.", {"meet", "at", "10", "o'clock"}},
        {"Caf\xC3\xA9 au lait", {"caf\xC3\xA9", "au", "lait"}},
        {"\xC3\x89MILE said", {"\xC3\xA9mile", "said"}},
        {"I\xE2\x80\x99m here", {"im", "here"}},  // only U+0027 is kept
        {"...?!", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpectedWords(c.text), c.words) << c.text;
}

TEST(WordIndex, NormalisingKeepsCaseAndWhiteSpace) {
    EXPECT_EQ(NormaliseText("Could you send me the file?"), "Could you send me the file");
    // The comma goes but the tab and newline stay.
    EXPECT_EQ(NormaliseText("a\tb,\nc"), "a\tb\nc");
    // The invalid byte vanishes while the spaces on both sides remain, hence two spaces.
    EXPECT_EQ(NormaliseText("bad \xFF byte"), "bad  byte");
}

TEST(WordIndex, SplittingIsAtSpacesOnly) {
    EXPECT_EQ(SplitAtSpaces(" I'm  fine thanks"), (Words{"I'm", "fine", "thanks"}));
    EXPECT_EQ(SplitAtSpaces("a\tb c"), (Words{"a\tb", "c"}));
}

}  // namespace
}  // namespace Vell::Recognizer
