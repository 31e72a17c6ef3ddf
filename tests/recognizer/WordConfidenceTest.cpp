#include <gtest/gtest.h>

#include "recognizer/WordConfidence.h"

namespace Vell::Recognizer {
namespace {

HeardSegment Segment(const std::string& word, int first, int last, double acoustic, int phones = 1) {
    HeardSegment segment;
    segment.word = word;
    segment.firstFrame = first;
    segment.lastFrame = last;
    segment.acoustic = acoustic;
    segment.phones = phones;
    return segment;
}

// A phone loop of ten-frame phones scoring -10 nats each over frames 0..59.
Heard EvenLoop() {
    Heard loop;
    for (int p = 0; p < 6; ++p) loop.segments.push_back(Segment(GarbageWord, p * 10, p * 10 + 9, -10.0));
    return loop;
}

TEST(WordConfidence, LoopScoreCountsPhonesInProportionToTheirFramesInside) {
    struct Case { int first, last; double score; };
    const std::vector<Case> cases = {
        {0, 9, -10.0},    // one whole phone
        {0, 19, -20.0},   // two
        {5, 14, -10.0},   // halves of two
        {55, 80, -5.0},   // past the end of the loop
        {70, 80, 0.0},    // nothing there
    };
    const Heard loop = EvenLoop();
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ScoreOverFrames(loop, c.first, c.last), c.score) << c.first << ".." << c.last;
}

TEST(WordConfidence, EvidenceOfMatchedWords) {
    Heard grammar;
    grammar.segments = {Segment("we", 0, 9, -30.0, 2), Segment("need", 10, 29, -40.0, 3), Segment(GarbageWord, 30, 39, -5.0),
                        Segment("report", 40, 59, -100.0, 6)};
    const std::vector<PositionJudgement> judged =
        JudgePositions({"we", "need", "the", "report"}, grammar, EvenLoop(), ConfidenceWeights::Fitted());
    ASSERT_EQ(judged.size(), 4u);
    EXPECT_FALSE(judged[2].matched) << "garbage stands for \"the\"";

    ASSERT_TRUE(judged[1].matched);
    EXPECT_TRUE(judged[1].settled);
    // The loop scored -20 over "need"'s 20 frames, the word -40.
    EXPECT_DOUBLE_EQ(judged[1].features[0], 1.0);   // gain per frame
    EXPECT_DOUBLE_EQ(judged[1].features[1], 2.0);   // total gain / 10
    EXPECT_DOUBLE_EQ(judged[1].features[2], 2.0);   // own score per frame
    EXPECT_DOUBLE_EQ(judged[1].features[3], 0.15);  // phones per frame
    EXPECT_DOUBLE_EQ(judged[1].features[4], 1.0) << "garbage follows";
    EXPECT_DOUBLE_EQ(judged[1].features[5], 0.0) << "a sixth of the frames is garbage: within what a mistake leaves";

    ASSERT_TRUE(judged[3].matched);
    EXPECT_FALSE(judged[3].settled) << "nothing heard after the last word yet";
    EXPECT_DOUBLE_EQ(judged[3].features[4], 0.0);
}

TEST(WordConfidence, ConfidenceIsTheWeightedEvidence) {
    Heard grammar;
    grammar.segments = {Segment("fine", 0, 19, -40.0, 3)};
    ConfidenceWeights weights;
    weights.feature = {0.0, 0.0, -1.0, 0.0, 0.0, 0.0};  // only the own score counts
    weights.bias = 1.5;
    PositionJudgement judged = JudgePositions({"fine"}, grammar, EvenLoop(), weights).at(0);
    EXPECT_DOUBLE_EQ(judged.confidence, -0.5);
    EXPECT_FALSE(judged.Heard()) << "matched but not confident";
    weights.bias = 2.5;
    judged = JudgePositions({"fine"}, grammar, EvenLoop(), weights).at(0);
    EXPECT_TRUE(judged.Heard());
}

TEST(WordConfidence, MostlyGarbageMeansAnotherSentence) {
    Heard grammar;
    grammar.segments = {Segment(GarbageWord, 0, 29, -10.0), Segment("fine", 30, 39, -20.0, 3), Segment(GarbageWord, 40, 59, -10.0)};
    const ConfidenceWeights weights = ConfidenceWeights::Fitted();
    const PositionJudgement lone = JudgePositions({"fine", "thanks"}, grammar, EvenLoop(), weights).at(0);
    ASSERT_TRUE(lone.matched);
    EXPECT_NEAR(lone.features[5], 5.0 / 6.0 - 0.3, 1e-12);
    EXPECT_FALSE(lone.Heard()) << "a word alone among garbage";
}

TEST(WordConfidence, NothingHeardMatchesNothing) {
    const std::vector<PositionJudgement> judged = JudgePositions({"fine", "thanks"}, {}, {}, ConfidenceWeights::Fitted());
    ASSERT_EQ(judged.size(), 2u);
    for (const auto& j : judged) EXPECT_FALSE(j.matched || j.Heard());
}

}  // namespace
}  // namespace Vell::Recognizer
