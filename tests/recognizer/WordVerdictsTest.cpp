/*
 * Feeds recognizer hypotheses to WordVerdicts and checks which word verdicts each call newly
 * reports. Partial results must hold for a set number of calls before a word counts as correct,
 * while a final result decides every word still open. Both routes, heard words and ready-made
 * flags, share the rule that a correct word is never taken back. JudgeTypedText is checked apart,
 * as it aligns typed text with the sentence in one step.
 */
#include <gtest/gtest.h>

#include "recognizer/WordVerdicts.h"

namespace Vell::Recognizer {
namespace {

using Words = std::vector<std::string>;
using Verdicts = std::vector<WordVerdict>;

TEST(WordVerdicts, AWordIsReportedEarlyOnlyWhenStableAndFollowed) {
    // With a threshold of 3, the first partial does not count for "could" because nothing follows
    // it. The next three do, so index 0 comes out on the fourth call.
    WordVerdicts verdicts({"could", "you", "send"}, 3);
    EXPECT_TRUE(verdicts.Partial({"could"}).empty()) << "last heard word may still change";
    EXPECT_TRUE(verdicts.Partial({"could", "you"}).empty());
    EXPECT_TRUE(verdicts.Partial({"could", "you"}).empty());
    EXPECT_EQ(verdicts.Partial({"could", "you"}), (Verdicts{{0, true}}));
    // The streak of "you" starts here, where "send" first follows it, and reaches 3 two calls
    // later.
    EXPECT_TRUE(verdicts.Partial({"could", "you", "send"}).empty()) << "reported once";
    EXPECT_TRUE(verdicts.Partial({"could", "you", "send"}).empty());
    EXPECT_EQ(verdicts.Partial({"could", "you", "send"}), (Verdicts{{1, true}}));
}

TEST(WordVerdicts, AnInterruptedStreakStartsOver) {
    WordVerdicts verdicts({"a", "b"}, 2);
    EXPECT_TRUE(verdicts.Partial({"a", "x"}).empty());
    // The hypothesis without "a" resets its count, so two more partials are needed instead of one.
    EXPECT_TRUE(verdicts.Partial({"x"}).empty());
    EXPECT_TRUE(verdicts.Partial({"a", "x"}).empty());
    EXPECT_EQ(verdicts.Partial({"a", "x"}), (Verdicts{{0, true}}));
}

TEST(WordVerdicts, FinalReportsTheRestAndNeverContradicts) {
    WordVerdicts verdicts({"we", "need", "the", "report"}, 1);
    // "need" counts as followed even though the word after it is unknown to the recognizer.
    EXPECT_EQ(verdicts.Partial({"we", "need", "<unk>"}), (Verdicts{{0, true}, {1, true}}));
    // The final hypothesis lost "need": it stays correct and is not reported again.
    EXPECT_EQ(verdicts.Final({"we", "<unk>", "report"}), (Verdicts{{2, false}, {3, true}}));
}

TEST(WordVerdicts, ALaterAnswerCanTurnWrongIntoCorrectOnly) {
    WordVerdicts verdicts({"fine", "thanks"}, 1);
    // In a final result the last heard word counts at once, and the unheard "thanks" is reported
    // as wrong.
    EXPECT_EQ(verdicts.Final({"fine"}), (Verdicts{{0, true}, {1, false}}));
    EXPECT_EQ(verdicts.Final({"fine", "thanks"}), (Verdicts{{1, true}}));
    // Both words are correct by now, so an empty answer changes nothing.
    EXPECT_TRUE(verdicts.Final({}).empty());
}

TEST(WordVerdicts, DecisionsMadeElsewhereFollowTheSameRules) {
    WordVerdicts verdicts({"we", "need", "the", "report"}, 2);
    // Flags need no following word: this call already counts as the first of the two that index 0
    // needs.
    EXPECT_TRUE(verdicts.PartialJudged({true, false, false, false}).empty());
    EXPECT_EQ(verdicts.PartialJudged({true, true, false, false}), (Verdicts{{0, true}}));
    EXPECT_EQ(verdicts.PartialJudged({false, true, false, false}), (Verdicts{{1, true}})) << "\"we\" reported once";
    // The final decision lost "we" and "need": they stay correct.
    EXPECT_EQ(verdicts.FinalJudged({false, false, false, true}), (Verdicts{{2, false}, {3, true}}));
    EXPECT_TRUE(verdicts.FinalJudged({false, false, false, false}).empty()) << "no contradiction";
    // Index 3 has no flag in this list and simply keeps its verdict.
    EXPECT_EQ(verdicts.FinalJudged({false, false, true}), (Verdicts{{2, true}})) << "wrong may turn correct; short lists are fine";
}

// Words are aligned, not compared by position: leaving out "me" costs index 3 alone, and "the
// report" still matches 4 and 5. A curly apostrophe inside a word equals the straight one, curly
// quotes around a word are dropped, and tabs and newlines separate words here.
TEST(TypedJudgement, AlignsTypedWordsToTheSentence) {
    struct Case { const char* sentence; const char* typed; Verdicts verdicts; };
    const std::vector<Case> cases = {
        {"I'm fine, thanks.", "I'm fine thanks", {{0, true}, {1, true}, {2, true}}},
        {"I'm fine, thanks.", "i\xE2\x80\x99m FINE, thanks!", {{0, true}, {1, true}, {2, true}}},
        {"Yes, she said", "\xE2\x80\x98Yes,\xE2\x80\x99 she said", {{0, true}, {1, true}, {2, true}}},
        {"Could you send me the report?", "could you send me the invoice", {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, false}}},
        {"Could you send me the report?", "could you send the report", {{0, true}, {1, true}, {2, true}, {3, false}, {4, true}, {5, true}}},
        {"Thanks a lot", "", {{0, false}, {1, false}, {2, false}}},
        {"Thanks a lot", "thanks\ta\nlot", {{0, true}, {1, true}, {2, true}}},
        {"", "anything", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(JudgeTypedText(c.sentence, c.typed), c.verdicts) << c.sentence << " / " << c.typed;
}

}  // namespace
}  // namespace Vell::Recognizer
