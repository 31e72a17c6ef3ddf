/*
 * Checks which expected words an alignment with the heard words marks as matched, and which heard
 * word each match points at. One table covers substitutions, omissions, extra words, repeats and
 * empty lists.
 */
#include <gtest/gtest.h>

#include "recognizer/WordAlignment.h"

namespace Vell::Recognizer {
namespace {

using Words = std::vector<std::string>;

// Matches must keep their order: of "a b c" against "c b a" no two can match together, and "b" is
// the one kept.
TEST(WordAlignment, EachExpectedPositionIsDecidedByTheAlignment) {
    struct Case { const char* name; Words expected; Words heard; std::vector<bool> matched; };
    const std::vector<Case> cases = {
        {"all said", {"a", "b", "c"}, {"a", "b", "c"}, {true, true, true}},
        {"substituted", {"send", "the", "report"}, {"send", "the", "invoice"}, {true, true, false}},
        {"omitted", {"send", "me", "the", "report"}, {"send", "the", "report"}, {true, false, true, true}},
        {"extra words", {"fine", "thanks"}, {"um", "fine", "er", "thanks", "a", "lot"}, {true, true}},
        {"nothing heard", {"a", "b"}, {}, {false, false}},
        {"out of order", {"a", "b", "c"}, {"c", "b", "a"}, {false, true, false}},
        {"repeated word keeps one match", {"the", "the"}, {"the"}, {true, false}},
        {"garbage between", {"we", "need", "the", "report"}, {"we", "<unk>", "the", "report"}, {true, false, true, true}},
        {"nothing expected", {}, {"a"}, {}},
    };
    for (const Case& c : cases) {
        const WordAlignment alignment = AlignWords(c.expected, c.heard);
        // There is one entry per expected word, matched or not, so Matched(i) below stays in
        // range.
        ASSERT_EQ(alignment.matchedHeard.size(), c.expected.size()) << c.name;
        std::vector<bool> matched;
        for (std::size_t i = 0; i < c.expected.size(); ++i) matched.push_back(alignment.Matched(i));
        EXPECT_EQ(matched, c.matched) << c.name;
    }
}

TEST(WordAlignment, MatchesPointAtTheHeardWord) {
    const WordAlignment alignment = AlignWords({"fine", "thanks"}, {"oh", "fine", "thanks"});
    // Indexes count from 0 in the heard list, where "oh" takes 0.
    EXPECT_EQ(alignment.matchedHeard, (std::vector<int>{1, 2}));
    EXPECT_EQ(alignment.MatchCount(), 2u);
}

}  // namespace
}  // namespace Vell::Recognizer
