/*
 * Checks how expected words are judged as said or not, from the scores of a grammar decode, a
 * phone loop over the same frames and short stretches decoded again. The segments are built by
 * hand with round scores, so each feature and confidence can be worked out on paper. Most tests
 * call JudgePositions and read a feature, the confidence or Heard(); others call the scoring
 * helpers behind the evidence directly. FakeScorer answers the requests to decode again and
 * records them, so tests also check which stretches were asked for and which were skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "recognizer/WordConfidence.h"

namespace Vell::Recognizer {
namespace {

// Frames are inclusive, so 0..9 is ten frames, and `acoustic` is the total over the segment, not a
// score per frame. Garbage gets a phone's name, "_ah", which differs from its word; the scorer is
// asked by name. The pronunciation stays empty, so tests about phones must set it themselves.
HeardSegment Segment(const std::string& word, int first, int last, double acoustic, int phones = 1) {
    HeardSegment segment;
    segment.word = word;
    segment.name = word == GarbageWord ? "_ah" : word;
    segment.firstFrame = first;
    segment.lastFrame = last;
    segment.acoustic = acoustic;
    segment.phones = phones;
    return segment;
}

// A phone loop of ten-frame phones scoring -10 nats each over frames 0..59.
Heard EvenLoop() {
    Heard loop;
    // Every frame from 0 to 59 therefore scores -1, which makes the loop's share of a word minus
    // its number of frames. From frame 60 on there is no loop score.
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
    // A phone partly inside the range gives the same part of its score: 55..80 holds five of the
    // ten frames of the last phone, so -10 * 5/10 = -5. The frames after 59 add nothing.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ScoreOverFrames(loop, c.first, c.last), c.score) << c.first << ".." << c.last;
}

TEST(WordConfidence, EvidenceOfMatchedWords) {
    Heard grammar;
    grammar.segments = {Segment("we", 0, 9, -30.0, 2), Segment("need", 10, 29, -40.0, 3), Segment(GarbageWord, 30, 39, -5.0),
                        Segment("report", 40, 59, -100.0, 6)};
    // "the" is expected but was not heard; the garbage at 30..39 lies where it belongs. The
    // alignment has to step over that garbage, so "report" maps to segment 3 although it is also
    // expected word 3 only by coincidence of the one-for-one mistake.
    const std::vector<PositionJudgement> judged =
        JudgePositions({"we", "need", "the", "report"}, grammar, EvenLoop(), ConfidenceWeights::Fitted());
    ASSERT_EQ(judged.size(), 4u);
    EXPECT_FALSE(judged[2].matched) << "garbage stands for \"the\"";
    // -1 marks a position without a segment; check `matched` before using `segment` as an index.
    EXPECT_EQ(judged[2].segment, -1);
    EXPECT_EQ(judged[1].segment, 1);
    EXPECT_EQ(judged[3].segment, 3) << "the segment after the garbage";

    ASSERT_TRUE(judged[1].matched);
    // Words follow "need", so its evidence can no longer change. The last word below has nothing
    // after it and stays unsettled.
    EXPECT_TRUE(judged[1].settled);
    // The loop scored -20 over "need"'s 20 frames, the word -40.
    EXPECT_DOUBLE_EQ(judged[1].features[0], 1.0);   // gain per frame
    // The gain is the loop's score minus the word's, -20 + 40 = 20 nats, so a larger value speaks
    // against the word. Here it is divided by 10, above by the 20 frames.
    EXPECT_DOUBLE_EQ(judged[1].features[1], 2.0);   // total gain / 10
    // The sign is turned round: 40 nats lost over 20 frames gives 2.0, and higher is worse.
    EXPECT_DOUBLE_EQ(judged[1].features[2], 2.0);   // own score per frame
    // 3 phones over 20 frames; a high rate means a word spoken too fast to be believed.
    EXPECT_DOUBLE_EQ(judged[1].features[3], 0.15);  // phones per frame
    EXPECT_DOUBLE_EQ(judged[1].features[4], 0.0) << "the garbage after it is \"the\" said wrong";
    // Garbage fills 10 of 60 frames, about 0.17. The feature counts the share above 0.3, so it
    // stays at 0 here.
    EXPECT_DOUBLE_EQ(judged[1].features[5], 0.0) << "a sixth of the frames is garbage: within what a mistake leaves";

    ASSERT_TRUE(judged[3].matched);
    EXPECT_FALSE(judged[3].settled) << "nothing heard after the last word yet";
    EXPECT_DOUBLE_EQ(judged[3].features[4], 0.0);
}

TEST(WordConfidence, GarbageAfterAWordCountsUnlessItIsTheNextWordSaidWrong) {
    Heard grammar;
    // The garbage at 30..39 sits between "need" and "the". Whether it is extra or a word said
    // wrong depends on the expected words alone, which is what the cases vary.
    grammar.segments = {Segment("we", 0, 9, -30.0, 2), Segment("need", 10, 29, -40.0, 3), Segment(GarbageWord, 30, 39, -5.0),
                        Segment("the", 40, 49, -20.0, 2), Segment("report", 50, 69, -100.0, 6)};
    struct Case { const char* name; std::vector<std::string> expected; bool explains; double garbageAfterNeed; };
    const std::vector<Case> cases = {
        {"extra garbage before a word heard", {"we", "need", "the", "report"}, true, 1.0},
        {"garbage in the place of a word", {"we", "need", "our", "the", "report"}, true, 0.0},
        {"that too counts when asked", {"we", "need", "our", "the", "report"}, false, 1.0},
    };
    for (const Case& c : cases) {
        ConfidenceWeights weights = ConfidenceWeights::Fitted();
        // When set, garbage that takes the place of an expected word, here "our", is not held
        // against the word before it. When cleared, the same garbage counts against "need" as
        // well.
        weights.garbageBeforeWrongWord = c.explains;
        const std::vector<PositionJudgement> judged = JudgePositions(c.expected, grammar, EvenLoop(), weights);
        ASSERT_TRUE(judged[1].matched) << c.name;
        EXPECT_DOUBLE_EQ(judged[1].features[4], c.garbageAfterNeed) << c.name;
    }
}

TEST(WordConfidence, ConfidenceIsTheWeightedEvidence) {
    Heard grammar;
    // 40 nats lost over 20 frames gives an own score of 2.0 per frame, the one feature with a
    // weight below.
    grammar.segments = {Segment("fine", 0, 19, -40.0, 3)};
    ConfidenceWeights weights;
    weights.feature = {0.0, 0.0, -1.0, 0.0, 0.0, 0.0};  // only the own score counts
    weights.bias = 1.5;
    PositionJudgement judged = JudgePositions({"fine"}, grammar, EvenLoop(), weights).at(0);
    // 1.5 - 1.0 * 2.0 = -0.5, below the line at 0, so the word is matched but not heard. With the
    // bias at 2.5 the same evidence gives +0.5 and the word is heard.
    EXPECT_DOUBLE_EQ(judged.confidence, -0.5);
    EXPECT_FALSE(judged.Heard()) << "matched but not confident";
    weights.bias = 2.5;
    judged = JudgePositions({"fine"}, grammar, EvenLoop(), weights).at(0);
    EXPECT_TRUE(judged.Heard());
}

TEST(WordConfidence, MostlyGarbageMeansAnotherSentence) {
    Heard grammar;
    // Garbage fills 30 + 20 of the 60 frames.
    grammar.segments = {Segment(GarbageWord, 0, 29, -10.0), Segment("fine", 30, 39, -20.0, 3), Segment(GarbageWord, 40, 59, -10.0)};
    const ConfidenceWeights weights = ConfidenceWeights::Fitted();
    // The judgement is copied out, because the vector returned by JudgePositions is gone at the
    // end of the statement.
    const PositionJudgement lone = JudgePositions({"fine", "thanks"}, grammar, EvenLoop(), weights).at(0);
    ASSERT_TRUE(lone.matched);
    // The garbage share, 50/60, less the 0.3 that is let pass: about 0.53. The subtraction is not
    // exact in binary, hence the tolerance.
    EXPECT_NEAR(lone.features[5], 5.0 / 6.0 - 0.3, 1e-12);
    EXPECT_FALSE(lone.Heard()) << "a word alone among garbage";
}

// Builds a segment whose word and name are both "~confusion~word", such as "~d>t~should". That
// text differs from the expected "should", so a near miss matches the word only through a rule
// that accepts it. A filled `confusion` is what tells it from an ordinary word.
HeardSegment NearMiss(const std::string& confusion, const std::string& word, int first, int last) {
    HeardSegment segment = Segment("~" + confusion + "~" + word, first, last, -30.0, 3);
    segment.confusion = confusion;
    segment.name = "~" + confusion + "~" + word;
    return segment;
}

TEST(WordConfidence, ANearMissBesideGarbageIsJudgedAsTheWord) {
    // "we should train more": "train" said wrong (garbage), "should" heard as
    // its near miss "shout" that took the garbage's first sound.
    struct Case {
        const char* what;
        std::vector<HeardSegment> segments;
        bool shouldMatched;
    };
    // The near miss is accepted when a garbage segment directly touches it on either side. One
    // clean word in between is enough to end the excuse, as the last case shows, and then the word
    // counts as not said.
    const std::vector<Case> cases = {
        {"garbage after it",
         {Segment("we", 0, 9, -20.0, 2), NearMiss("d>t", "should", 10, 19), Segment(GarbageWord, 20, 29, -10.0),
          Segment("more", 30, 39, -20.0, 2)},
         true},
        {"garbage before it",
         {Segment("we", 0, 9, -20.0, 2), Segment(GarbageWord, 10, 14, -10.0), NearMiss("d>t", "should", 15, 24),
          Segment("train", 25, 34, -20.0, 4), Segment("more", 35, 44, -20.0, 2)},
         true},
        {"words said on both sides: a near miss said",
         {Segment("we", 0, 9, -20.0, 2), NearMiss("d>t", "should", 10, 19), Segment("train", 20, 29, -20.0, 4),
          Segment("more", 30, 39, -20.0, 2)},
         false},
        {"garbage two segments away",
         {NearMiss("d>t", "should", 0, 9), Segment("train", 10, 19, -20.0, 4), Segment(GarbageWord, 20, 29, -10.0)},
         false},
    };
    for (const Case& c : cases) {
        Heard grammar;
        grammar.segments = c.segments;
        // No scorer is passed, so nothing is decoded again and garbage next to the near miss is
        // the one thing that can make it match.
        const std::vector<PositionJudgement> judged =
            JudgePositions({"we", "should", "train", "more"}, grammar, EvenLoop(), ConfidenceWeights::Fitted());
        ASSERT_EQ(judged.size(), 4u) << c.what;
        EXPECT_EQ(judged[1].matched, c.shouldMatched) << c.what;
        // Each case holds exactly one near miss, at a different index, so the search stops at it.
        // A new case without one would run past the end.
        std::size_t at = 0;
        while (grammar.segments[at].confusion.empty()) ++at;
        // The helper must agree with the judgement, as it decides the same question from the
        // segments alone.
        EXPECT_EQ(NearMissBesideGarbage(grammar, at), c.shouldMatched) << c.what;
    }
}

TEST(WordConfidence, NothingHeardMatchesNothing) {
    const std::vector<PositionJudgement> judged = JudgePositions({"fine", "thanks"}, {}, {}, ConfidenceWeights::Fitted());
    // An empty decode still gives one judgement per expected word, so callers can index by
    // position without looking at what was heard.
    ASSERT_EQ(judged.size(), 2u);
    for (const auto& j : judged) EXPECT_FALSE(j.matched || j.Heard());
}

TEST(WordConfidence, PhoneEditsBetweenThePhoneLoopAndTheWord) {
    HeardSegment need = Segment("need", 10, 29, -40.0, 3);
    // The three phones are also the divisor: the feature is the number of edits per phone of the
    // word.
    need.pronunciation = {"N", "IY", "D"};
    Heard grammar;
    grammar.segments = {need};
    // Loop phones by (first, last, phone); a phone counts where its middle
    // lies inside the word.
    using Phones = std::vector<std::tuple<int, int, std::string>>;
    struct Case { Phones loop; double edits; };
    // The second case swaps IY for EH, one edit in three phones. In the third, S has its middle at
    // frame 7 and Z at 34, both outside 10..29, so IY D is compared with N IY D and one phone is
    // missing. In the fourth, three substitutions and four insertions would give 7/3, which the
    // limit cuts.
    const std::vector<Case> cases = {
        {{{10, 14, "N"}, {15, 24, "IY"}, {25, 29, "D"}}, 0.0},
        {{{10, 14, "N"}, {15, 24, "EH"}, {25, 29, "D"}}, 1.0 / 3.0},
        {{{2, 12, "S"}, {13, 24, "IY"}, {25, 29, "D"}, {28, 40, "Z"}}, 1.0 / 3.0},  // S and Z lie mostly outside
        {{{10, 11, "S"}, {12, 13, "T"}, {14, 15, "AA"}, {16, 17, "R"}, {18, 20, "K"}, {21, 24, "AE"}, {25, 29, "M"}},
         PhoneDisagreementLimit},  // seven edits for three phones: at most the limit
        {{}, 1.0},                  // the loop heard nothing there: three deletions
    };
    for (const Case& c : cases) {
        Heard loop;
        for (const auto& [first, last, phone] : c.loop) {
            HeardSegment segment = Segment(GarbageWord, first, last, -5.0);
            // Each loop segment carries a single phone, and the comparison reads it from the
            // pronunciation, since the word is garbage in all of them.
            segment.pronunciation = {phone};
            loop.segments.push_back(segment);
        }
        const PositionJudgement judged = JudgePositions({"need"}, grammar, loop, ConfidenceWeights::Fitted()).at(0);
        EXPECT_DOUBLE_EQ(judged.features[8], c.edits) << c.loop.size() << " loop phones";
    }
    // An unknown pronunciation has to give 0, not the highest disagreement: a word must not be
    // doubted because its phones are not known.
    grammar.segments[0].pronunciation.clear();
    EXPECT_DOUBLE_EQ(JudgePositions({"need"}, grammar, EvenLoop(), ConfidenceWeights::Fitted()).at(0).features[8], 0.0)
        << "no pronunciation known: no evidence";
}

// Answers from a table of sequences and records what it was asked.
struct FakeScorer : ISequenceScorer {
    std::map<std::vector<std::string>, double> scores;  // sequences missing here cannot be followed
    std::map<std::string, std::vector<std::string>> misses;  // per word name, its near misses
    // Each entry is one call to Score: the sequences, then the first and last frame. Calls add up
    // over the life of the scorer, so a test that reuses one clears the list between runs.
    // NearMisses is not recorded.
    std::vector<std::tuple<std::vector<std::vector<std::string>>, int, int>> asked;
    std::map<std::vector<std::string>, Heard> paths;  // sequences that can be aligned
    std::vector<std::string> NearMisses(const std::string& name) override {
        auto it = misses.find(name);
        return it == misses.end() ? std::vector<std::string>{} : it->second;
    }
    // Gives one answer per sequence, in the order asked, and a path for each when the caller wants
    // paths.
    std::vector<std::optional<double>> Score(const std::vector<std::vector<std::string>>& sequences, int first,
                                             int last, std::vector<Heard>* pathsOut) override {
        // The sequences are copied, so tests can read them after the caller's own list is gone.
        asked.emplace_back(sequences, first, last);
        std::vector<std::optional<double>> out;
        if (pathsOut) pathsOut->clear();
        for (const auto& sequence : sequences) {
            auto it = scores.find(sequence);
            auto path = paths.find(sequence);
            // A score from the table comes first. A sequence that has just a path gets -1.0,
            // enough to count as followed, and one in neither table gets no score.
            out.push_back(it != scores.end()    ? std::optional<double>(it->second)
                          : path != paths.end() ? std::optional<double>(-1.0)
                                                : std::nullopt);
            // A sequence without a path still gets an empty entry, which keeps the paths in step
            // with the sequences.
            if (pathsOut) pathsOut->push_back(path == paths.end() ? Heard{} : path->second);
        }
        return out;
    }
};

using Sequences = std::vector<std::vector<std::string>>;

TEST(WordLocalEvidence, DecodesTheWordBetweenItsNeighboursWithAndWithoutIt) {
    Heard grammar;
    grammar.segments = {Segment("we", 5, 14, -30.0, 2), Segment("need", 15, 29, -40.0, 3),
                        Segment(GarbageWord, 30, 34, -5.0), Segment("report", 35, 59, -100.0, 6)};
    struct Case { std::size_t at; Sequences sequences; int first, last; };
    // The stretch runs from the start of the left neighbour to the end of the right one. At an end
    // of the sentence it reaches 20 frames past the word instead: for "we" 5 - 20 falls below 0
    // and is clamped to 0, for "report" 59 + 20 = 79. Each pair lists the sequence with the word
    // first, then the one without it.
    const std::vector<Case> cases = {
        {0, {{"we", "need"}, {"need"}}, 0, 29},                  // first: 20 frames before it, clamped to the start
        {1, {{"we", "need", "_ah"}, {"we", "_ah"}}, 5, 34},      // a garbage phone is a neighbour by its own name
        {3, {{"_ah", "report"}, {"_ah"}}, 30, 79},               // last: 20 frames after it
    };
    for (const Case& c : cases) {
        FakeScorer scorer;
        // The scorer's tables are empty, so no sequence gets a score. The question and the frames
        // are still filled in, and they are all this test reads.
        const LocalScores scores = ScoreAround(grammar, c.at, scorer);
        ASSERT_EQ(scorer.asked.size(), 1u) << "one pass for both sequences";
        EXPECT_EQ(std::get<0>(scorer.asked[0]), c.sequences) << "segment " << c.at;
        EXPECT_EQ(std::get<1>(scorer.asked[0]), c.first) << "segment " << c.at;
        EXPECT_EQ(std::get<2>(scorer.asked[0]), c.last) << "segment " << c.at;
        EXPECT_EQ(scores.firstFrame, c.first);
        EXPECT_EQ(scores.lastFrame, c.last);
    }
    Heard alone;
    alone.segments = {Segment("fine", 10, 30, -50.0, 3)};
    FakeScorer scorer;
    ScoreAround(alone, 0, scorer);
    ASSERT_EQ(scorer.asked.size(), 1u);
    // Without the word the sequence would be empty, so one sequence is asked instead of two.
    EXPECT_EQ(std::get<0>(scorer.asked[0]), (Sequences{{"fine"}})) << "nothing to leave a lone word out between";
}

TEST(WordLocalEvidence, ANeighbourJudgedWrongCanBeLeftOutOfTheStretch) {
    Heard grammar;
    grammar.segments = {Segment("we", 5, 14, -30.0, 2), Segment("need", 15, 29, -40.0, 3),
                        Segment(GarbageWord, 30, 34, -5.0), Segment("report", 35, 59, -100.0, 6)};
    struct Case { bool left, right; Sequences sequences; int first, last; };
    // Leaving a neighbour out removes it from both sequences and moves that edge to 20 frames from
    // the word itself: 29 + 20 = 49 after "need", and 15 - 20 clamped to 0 before it. With both
    // left out no neighbour remains, and the sequence without the word is dropped as for a lone
    // word.
    const std::vector<Case> cases = {
        {true, false, {{"we", "need"}, {"we"}}, 5, 49},    // 20 frames beyond the word instead of the garbage
        {false, true, {{"need", "_ah"}, {"_ah"}}, 0, 34},  // the same before it, clamped to the start
        {false, false, {{"need"}}, 0, 49},
    };
    for (const Case& c : cases) {
        FakeScorer scorer;
        ScoreAround(grammar, 1, scorer, c.left, c.right);
        ASSERT_EQ(scorer.asked.size(), 1u);
        EXPECT_EQ(std::get<0>(scorer.asked[0]), c.sequences) << c.left << c.right;
        EXPECT_EQ(std::get<1>(scorer.asked[0]), c.first) << c.left << c.right;
        EXPECT_EQ(std::get<2>(scorer.asked[0]), c.last) << c.left << c.right;
    }
}

TEST(WordLocalEvidence, ANearMissIsDecodedInTheWordsPlaceBetweenItsNeighbours) {
    Heard grammar;
    grammar.segments = {Segment("are", 5, 14, -30.0, 2), Segment("available", 15, 44, -90.0, 8),
                        Segment("next", 45, 59, -40.0, 4)};
    const std::vector<std::string> misses = {"~v>b~available", "~+vowel~available"};
    // The word itself comes first, then its near misses in the order given, each between the same
    // two neighbours.
    const Sequences asked = {{"are", "available", "next"}, {"are", "~v>b~available", "next"},
                             {"are", "~+vowel~available", "next"}};
    struct Case {
        const char* name;
        std::map<std::vector<std::string>, double> scores;
        std::optional<double> lead;
    };
    // The lead is the word's score minus that of its best near miss: -300 + 320 = 20, or -300 +
    // 290 = -10 when the near miss wins. If no near miss can be followed the lead is the limit per
    // frame times the 30 frames of "available". If the word cannot be followed there is no lead at
    // all.
    const std::vector<Case> cases = {
        {"the word well ahead",
         {{asked[0], -300.0}, {asked[1], -340.0}, {asked[2], -320.0}}, 20.0},  // against the best near miss
        {"a near miss better", {{asked[0], -300.0}, {asked[1], -290.0}, {asked[2], -320.0}}, -10.0},
        {"no near miss followed", {{asked[0], -300.0}}, LocalGainLimit * 30},
        {"the word not followed", {{asked[1], -290.0}}, std::nullopt},
    };
    for (const Case& c : cases) {
        FakeScorer scorer;
        scorer.scores = c.scores;
        EXPECT_EQ(NearMissLead(grammar, 1, misses, scorer), c.lead) << c.name;
        ASSERT_EQ(scorer.asked.size(), 1u) << c.name << ": one pass for the word and its near misses";
        EXPECT_EQ(std::get<0>(scorer.asked[0]), asked) << c.name;
        // From the start of "are" to the end of "next", the same stretch for the word and its near
        // misses, as scores over different frames could not be compared.
        EXPECT_EQ(std::get<1>(scorer.asked[0]), 5) << c.name;
        EXPECT_EQ(std::get<2>(scorer.asked[0]), 59) << c.name;
    }
    FakeScorer scorer;
    // The grammar has three segments, so index 3 is just past the end. It gives no lead and must
    // not cost a decode.
    EXPECT_EQ(NearMissLead(grammar, 3, misses, scorer), std::nullopt) << "no such segment";
    EXPECT_TRUE(scorer.asked.empty());
}

TEST(WordLocalEvidence, TheNearMissLeadPerFrameOfTheWord) {
    Heard grammar;
    grammar.segments = {Segment("we", 0, 9, -30.0, 2), Segment("need", 10, 29, -40.0, 3), Segment("it", 30, 39, -20.0, 2)};
    const std::vector<std::string> need = {"we", "need", "it"}, needt = {"we", "~d>t~need", "it"};
    struct Case {
        const char* name;
        bool hasMisses;
        std::map<std::vector<std::string>, double> scores;
        double lead;
    };
    // The lead is divided by the 20 frames of "need" and cut at the limit on both sides: 10/20 =
    // 0.5, -20/20 = -1.0, and -200/20 = -10 is cut. A word without near misses gets the best
    // value, as nothing competes with it. A word that cannot be followed gets the worst.
    const std::vector<Case> cases = {
        {"no near misses", false, {{need, -300.0}}, NearMissLeadLimit},
        {"ahead by 10 over 20 frames", true, {{need, -300.0}, {needt, -310.0}}, 0.5},
        {"behind by 20", true, {{need, -300.0}, {needt, -280.0}}, -1.0},
        {"far behind", true, {{need, -300.0}, {needt, -100.0}}, -NearMissLeadLimit},
        {"the word not followed", true, {{needt, -300.0}}, -NearMissLeadLimit},
    };
    for (const Case& c : cases) {
        FakeScorer scorer;
        scorer.scores = c.scores;
        if (c.hasMisses) scorer.misses["need"] = {"~d>t~need"};
        // The two flags after the scorer say that speech has ended, and that each matched word is
        // to be decoded again even if the result could not change its verdict. Without the second
        // one the feature might stay at 0.
        const PositionJudgement judged =
            JudgePositions({"we", "need", "it"}, grammar, EvenLoop(), ConfidenceWeights::Fitted(), &scorer, false, true).at(1);
        EXPECT_DOUBLE_EQ(judged.features[9], c.lead) << c.name;
    }
    ConfidenceWeights weights = ConfidenceWeights::Fitted();
    // With no weight on the lead it cannot move the confidence, so the near miss must not appear
    // in any stretch asked for. The scorer still offers one, which makes its absence a choice of
    // the judging code.
    weights.feature[9] = 0.0;
    FakeScorer scorer;
    scorer.misses["need"] = {"~d>t~need"};
    JudgePositions({"we", "need", "it"}, grammar, EvenLoop(), weights, &scorer, false, false);
    for (const auto& [sequences, first, last] : scorer.asked) {
        EXPECT_EQ(std::count(sequences.begin(), sequences.end(), needt), 0) << "not decoded where it does not count";
    }
}

// Makes a segment of an aligned path. The word stays garbage and just the name is set, for phones
// such as "_iy" and for the neighbours alike. No pronunciation is filled in.
HeardSegment Phone(const std::string& name, int first, int last, double acoustic) {
    HeardSegment phone = Segment(GarbageWord, first, last, acoustic);
    phone.name = name;
    return phone;
}

TEST(WordLocalEvidence, TheWordIsAlignedPhoneByPhoneInTheSamePass) {
    Heard grammar;
    grammar.segments = {Segment("we", 0, 9, -30.0, 2), Segment("need", 10, 29, -40.0, 3), Segment("it", 30, 39, -20.0, 2)};
    grammar.segments[1].pronunciation = {"N", "IY", "D"};
    // The phones N, IY, D are asked for by their segment names: lower case with a leading
    // underscore.
    const std::vector<std::string> sequence = {"we", "_n", "_iy", "_d", "it"};
    Heard path;
    path.segments = {Phone("we", 0, 9, -30.0), Phone("_n", 10, 14, -8.0), Phone("_iy", 15, 24, -12.0),
                     Phone("_d", 25, 29, -9.0), Phone("it", 30, 39, -20.0)};
    FakeScorer scorer;
    // Only a path is registered for this sequence. FakeScorer then reports it as followed with a
    // score of -1.0, and the other two sequences get none.
    scorer.paths[sequence] = path;
    // The flags keep the left neighbour, keep the right neighbour and ask for the phones.
    const LocalScores scores = ScoreAround(grammar, 1, scorer, true, true, true);
    ASSERT_EQ(scorer.asked.size(), 1u) << "one pass for the word, without it and phone by phone";
    EXPECT_EQ(std::get<0>(scorer.asked[0]), (Sequences{{"we", "need", "it"}, {"we", "it"}, sequence}));
    EXPECT_EQ(std::get<1>(scorer.asked[0]), 0);
    EXPECT_EQ(std::get<2>(scorer.asked[0]), 39);
    ASSERT_TRUE(scores.phones.has_value());
    ASSERT_EQ(scores.phones->size(), 3u) << "the word's phones only, not its neighbours";
    // Index 1 is "_iy", since "we" has been taken off the front of the path.
    EXPECT_EQ((*scores.phones)[1].firstFrame, 15);
    // The path built above has no pronunciation, so ScoreAround itself must have filled it in.
    EXPECT_EQ((*scores.phones)[1].pronunciation, std::vector<std::string>{"IY"});

    FakeScorer notAsked;
    notAsked.paths[sequence] = path;
    EXPECT_FALSE(ScoreAround(grammar, 1, notAsked).phones.has_value());
    EXPECT_EQ(std::get<0>(notAsked.asked.at(0)).size(), 2u) << "no phone sequence unless asked for";

    FakeScorer cannot;
    EXPECT_FALSE(ScoreAround(grammar, 1, cannot, true, true, true).phones.has_value()) << "a sequence not followed";
    // Now four segments answer a sequence of five. Phones could no longer be told apart by
    // position, so the whole alignment is refused instead of used in part.
    path.segments.pop_back();
    FakeScorer shortPath;
    shortPath.paths[sequence] = path;
    EXPECT_FALSE(ScoreAround(grammar, 1, shortPath, true, true, true).phones.has_value())
        << "a path that does not match the sequence";
    grammar.segments[1].pronunciation.clear();
    FakeScorer unknown;
    EXPECT_FALSE(ScoreAround(grammar, 1, unknown, true, true, true).phones.has_value()) << "no phones known";
    // Without a pronunciation there is no third sequence to ask for, and the usual pair is still
    // decoded.
    EXPECT_EQ(std::get<0>(unknown.asked.at(0)).size(), 2u);
}

TEST(WordLocalEvidence, PhoneGainsFindTheWorstPhone) {
    // The loop scores -1 a frame; the phones below score -1, -3 and -2 a frame.
    const std::vector<HeardSegment> aligned = {Phone("_n", 10, 14, -5.0), Phone("_iy", 15, 17, -9.0),
                                               Phone("_d", 18, 29, -24.0)};
    // Each phone is set against the loop over its own frames: "_n" loses 5 - 5 = 0, "_iy" 9 - 3 =
    // 6 over 3 frames, "_d" 24 - 12 = 12 over 12 frames. That is 0, 2 and 1 per frame.
    const PhoneGains gains = ScorePhones(aligned, EvenLoop());
    EXPECT_DOUBLE_EQ(gains.worst, 2.0) << "per frame";
    EXPECT_DOUBLE_EQ(gains.mean, 1.0) << "each phone counts once, whatever its length";
    // The worst total and the worst rate may come from different phones: "_iy" is worst per frame,
    // but "_d" loses more in all. The total is given in tens of nats.
    EXPECT_DOUBLE_EQ(gains.worstTotal, 1.2) << "the 12 frames of \"d\" lose 12 nats";
    EXPECT_DOUBLE_EQ(gains.shortShare, 1.0 / 3.0) << "\"iy\" has the shortest length a phone can have";

    // A missing alignment is treated as evidence against the word, not as no evidence.
    const PhoneGains none = ScorePhones(std::nullopt, EvenLoop());
    EXPECT_DOUBLE_EQ(none.worst, PhoneGainLimit) << "not aligned: the worst evidence";
    EXPECT_DOUBLE_EQ(none.mean, PhoneGainLimit);
    // The phone loses 495 nats over 5 frames, which is 99 per frame and 49.5 in tens of nats. Both
    // are cut, so one very bad phone cannot outweigh everything else.
    const PhoneGains clamped = ScorePhones(std::vector<HeardSegment>{Phone("_n", 0, 4, -500.0)}, EvenLoop());
    EXPECT_DOUBLE_EQ(clamped.worst, PhoneGainLimit);
    EXPECT_DOUBLE_EQ(clamped.worstTotal, PhoneGainLimit);
}

TEST(WordLocalEvidence, EveryFeatureCountsInTheConfidenceWhetherOrNotEachWordIsChecked) {
    // "we need it" with "need" aligned phone by phone; each weight in turn
    // alone, then the fitted ones.
    Heard grammar;
    grammar.segments = {Segment("we", 0, 9, -12.0, 2), Segment("need", 10, 29, -26.0, 3), Segment("it", 30, 39, -11.0, 2)};
    grammar.segments[1].pronunciation = {"N", "IY", "D"};
    auto scorerFor = [&] {
        FakeScorer scorer;
        // Leaving a word out costs 5 nats over 10 frames for "we" and for "it", and 30 nats over
        // 20 frames for "need", so 0.5, 1.5 and 0.5 per frame. The near miss added below trails
        // "need" by 5 nats, a lead of 0.25.
        scorer.scores = {{{"we", "need", "it"}, -50.0}, {{"we", "it"}, -80.0}, {{"need", "it"}, -40.0}, {{"need"}, -45.0},
                         {{"we", "need"}, -40.0}};
        Heard path;
        // Against the loop "_n" loses 3 nats in 3 frames, "_iy" 2 in 12 and "_d" 4 in 5, which
        // makes "_n" the worst at 1.0 per frame.
        path.segments = {Phone("we", 0, 9, -12.0), Phone("_n", 10, 12, -6.0), Phone("_iy", 13, 24, -14.0),
                         Phone("_d", 25, 29, -9.0), Phone("it", 30, 39, -11.0)};
        scorer.paths[{"we", "_n", "_iy", "_d", "it"}] = path;
        scorer.misses["need"] = {"~d>t~need"};
        scorer.scores[{"we", "~d>t~need", "it"}] = -55.0;
        return scorer;
    };
    std::vector<ConfidenceWeights> table;
    // One entry per feature, so a feature that is computed but left out of the confidence fails in
    // its own round. The index in the message names it.
    for (std::size_t f = 0; f < ConfidenceFeatureCount; ++f) {
        ConfidenceWeights weights;
        weights.feature[f] = 1.0;
        weights.bias = 0.5;
        table.push_back(weights);
    }
    table.push_back(ConfidenceWeights::Fitted());
    for (std::size_t k = 0; k < table.size(); ++k) {
        FakeScorer all = scorerFor(), needed = scorerFor();
        // The first run decodes every matched word again, the second just the words whose verdict
        // it could change.
        const auto checked = JudgePositions({"we", "need", "it"}, grammar, EvenLoop(), table[k], &all, false, true);
        const auto judged = JudgePositions({"we", "need", "it"}, grammar, EvenLoop(), table[k], &needed, false, false);
        const PositionJudgement& need = checked.at(1);
        // The confidence is rebuilt from the reported features: the bias plus each weight times
        // its feature. A new feature is covered as soon as it is part of ConfidenceFeatureCount.
        double weighted = table[k].bias;
        for (std::size_t f = 0; f < ConfidenceFeatureCount; ++f) weighted += table[k].feature[f] * need.features[f];
        EXPECT_NEAR(need.confidence, weighted, 1e-9) << "weights " << k;
        for (std::size_t i = 0; i < 3; ++i) {
            // Skipping a decode may leave features and confidence different, so the verdict alone
            // is compared. It must be the same for each word, or the saving would change results.
            EXPECT_EQ(judged[i].Heard(), checked[i].Heard()) << "weights " << k << ", word " << i;
        }
    }
    const auto need = JudgePositions({"we", "need", "it"}, grammar, EvenLoop(), table.back(), nullptr, false, true);
    FakeScorer all = scorerFor();
    const auto checked = JudgePositions({"we", "need", "it"}, grammar, EvenLoop(), table.back(), &all, false, true);
    EXPECT_DOUBLE_EQ(checked[1].features[10], 1.0) << "\"n\" loses 1.0 a frame against the loop, the worst";
    EXPECT_DOUBLE_EQ(checked[1].features[13], 1.0 / 3.0) << "\"n\" at its shortest";
    // Without a scorer the feature is 0, unlike a failed alignment, which gets the limit: evidence
    // that was not gathered does not count against the word.
    EXPECT_DOUBLE_EQ(need[1].features[10], 0.0) << "nothing decoded again without a scorer";
}

TEST(WordLocalEvidence, ANearMissTheWordOutscoresIsJudgedAsTheWordAtTheEnd) {
    // "should" heard as "shout" between two words said: decoded again, the
    // word itself scores 10 nats (1 per frame) better or worse than it.
    Heard grammar;
    // Words said touch the near miss on both sides, so the rule about garbage beside it does not
    // apply and just the scores can turn the judgement.
    grammar.segments = {Segment("we", 0, 9, -20.0, 2), NearMiss("d>t", "should", 10, 19), Segment("train", 20, 29, -20.0, 4),
                        Segment("more", 30, 39, -20.0, 2)};
    const std::vector<std::string> word = {"we", "should", "train"}, miss = {"we", "~d>t~should", "train"};
    struct Case {
        const char* name;
        std::optional<double> lead;
        double wordScore;
        bool interim;
        bool matched;
    };
    // The near miss scores -200 and has 10 frames, so the word leads by +1 or -1 per frame. It is
    // accepted when that lead is above the one asked: 1 passes 0.5 but not 1.5, and -1 passes -1.5
    // but not 0. No value switches the rule off, and so does speech still going on.
    const std::vector<Case> cases = {
        {"off", std::nullopt, -190.0, false, false},
        {"the word better by more than asked", 0.5, -190.0, false, true},
        {"better, but by less than asked", 1.5, -190.0, false, false},
        {"the near miss better", 0.0, -210.0, false, false},
        {"within what is asked of a worse word", -1.5, -210.0, false, true},
        {"while speaking: never", 0.5, -190.0, true, false},
    };
    for (const Case& c : cases) {
        ConfidenceWeights weights = ConfidenceWeights::Fitted();
        weights.nearMissOutscoredLead = c.lead;
        FakeScorer scorer;
        scorer.scores = {{word, c.wordScore}, {miss, -200.0}};
        const std::vector<PositionJudgement> judged =
            JudgePositions({"we", "should", "train", "more"}, grammar, EvenLoop(), weights, &scorer, c.interim);
        EXPECT_EQ(judged.at(1).matched, c.matched) << c.name;
        // Accepting or refusing the near miss must not shift the alignment of the word after it.
        EXPECT_TRUE(judged.at(2).matched) << c.name;
    }
}

// "the" sits in doubt before "budget", a word the grammar forced onto
// another one ("contract"); decoded without "budget" it is plainly said.
TEST(WordLocalEvidence, AWordInDoubtBesideAWrongWordIsDecodedAgainWithoutIt) {
    Heard grammar;
    grammar.segments = {Segment("discuss", 0, 19, -60.0, 6), Segment("the", 20, 29, -20.0, 2),
                        Segment("budget", 30, 59, -90.0, 5), Segment("after", 60, 79, -60.0, 4)};
    const std::vector<std::string> expected = {"discuss", "the", "budget", "after"};
    struct Case { const char* name; bool interim; int besideWrongMost; bool theHeard; };
    const std::vector<Case> cases = {
        {"at the end", false, 3, true},
        {"while speaking", true, 3, false},
        {"more words wrong than allowed", false, 1, false},
        {"never", false, 0, false},
    };
    for (const Case& c : cases) {
        ConfidenceWeights weights;
        // The confidence is 5 plus what leaving the word out loses per frame. The first pass gives
        // "discuss" and "after" 15, "the" 5 - 5 = 0 and "budget" 5 - 10 = -5. A confidence of
        // exactly 0 is not heard.
        weights.feature[6] = 1.0;
        weights.bias = 5.0;
        weights.earlyMargin = 0.0;
        // After the first pass two words, "the" and "budget", are not heard. That is within a
        // limit of 3 and over a limit of 1, and 0 turns the second look off.
        weights.besideWrongMost = c.besideWrongMost;
        FakeScorer scorer;
        scorer.scores = {{{"discuss", "the"}, -100.0}, {{"the"}, -300.0},          // "discuss": +10 per frame
                         {{"discuss", "the", "budget"}, -300.0},                    // "the": -5 per frame,
                         {{"discuss", "budget"}, -250.0},                           //   "budget" takes its frames
                         {{"budget", "after"}, -100.0}, {{"budget"}, -300.0},       // "after": +10
                         {{"discuss"}, -250.0}};                                    // "the" without "budget": +15
        // "budget" itself cannot be decoded between its neighbours: -10.
        const std::vector<PositionJudgement> judged =
            JudgePositions(expected, grammar, EvenLoop(), weights, &scorer, c.interim);
        ASSERT_EQ(judged.size(), 4u);
        EXPECT_EQ(judged[1].Heard(), c.theHeard) << c.name;
        // While speaking, "budget" stands just before the last word and is not yet settled, so its
        // verdict is not tested.
        if (!c.interim) {
            EXPECT_FALSE(judged[2].Heard()) << c.name << ": the word said wrong keeps its verdict";
        }
        bool askedWithout = false;
        for (const auto& [sequences, first, last] : scorer.asked) {
            // The second look drops "budget" from the right of the stretch, which then ends 20
            // frames after "the": 29 + 20 = 49. Matching sequences and frames tells this request
            // from those of the first pass.
            askedWithout = askedWithout || (sequences == Sequences{{"discuss", "the"}, {"discuss"}} && first == 0 && last == 49);
        }
        EXPECT_EQ(askedWithout, c.theHeard) << c.name;
        if (c.theHeard) {
            // The two new scores differ by 150 nats over 10 frames, 15 per frame, which is cut to
            // the limit of 10. With the bias of 5 that gives the confidence of 15 below.
            EXPECT_DOUBLE_EQ(judged[1].features[6], LocalGainLimit) << "the new evidence replaces the old";
            EXPECT_DOUBLE_EQ(judged[1].features[14], LeaveOutGainCap) << "its capped form too";
            EXPECT_DOUBLE_EQ(judged[1].confidence, 15.0);
        }
    }
}

TEST(WordLocalEvidence, GarbageAfterAWordInDoubtBesideAWrongWordStopsCountingAgainstIt) {
    // Only phones per frame (-10) and garbage after the word (-3) count.
    ConfidenceWeights weights;
    // The confidence is 2 - 10 * phones per frame, less 3 for garbage after the word. "the" has
    // one phone in 10 frames, so it gets 1 without the garbage and -2 with it. The phone counts in
    // the cases set whether its neighbours fall below 0.
    weights.feature[3] = -10.0;
    weights.feature[4] = -3.0;
    weights.bias = 2.0;
    struct Case { const char* name; int discussPhones, budgetPhones; bool theHeard; };
    // The garbage is set aside when exactly one neighbour is judged wrong, on whichever side it
    // lies. With both neighbours heard it is extra speech, and with both wrong it belongs to a
    // longer mistake; in these two cases it keeps counting and "the" is not heard.
    const std::vector<Case> cases = {
        {"\"budget\" after it judged wrong (far too fast)", 2, 30, true},
        {"\"discuss\" before it judged wrong", 30, 2, true},
        {"both heard: the garbage is extra", 2, 2, false},
        {"between two words judged wrong: part of the mistake", 30, 30, false},
        // "budget" (-0.4) is more confident than "the" with its garbage (-2),
        // less than "the" without it (1).
        {"\"budget\" after it judged wrong, the garbage left aside", 2, 6, true},
    };
    for (const Case& c : cases) {
        Heard grammar;
        grammar.segments = {Segment("discuss", 0, 19, -60.0, c.discussPhones), Segment("the", 20, 29, -20.0, 1),
                            Segment(GarbageWord, 30, 34, -5.0), Segment("budget", 35, 59, -90.0, c.budgetPhones),
                            Segment("after", 60, 79, -60.0, 2)};
        // The scorer knows no sequences. Features from decoding again have no weight here, so its
        // answers cannot move a confidence.
        FakeScorer scorer;
        const std::vector<PositionJudgement> judged =
            JudgePositions({"discuss", "the", "budget", "after"}, grammar, EvenLoop(), weights, &scorer);
        ASSERT_EQ(judged.size(), 4u);
        EXPECT_EQ(judged[1].Heard(), c.theHeard) << c.name;
        // The feature itself is cleared, not just the verdict, so the reported evidence still adds
        // up to the confidence.
        EXPECT_DOUBLE_EQ(judged[1].features[4], c.theHeard ? 0.0 : 1.0) << c.name;
        // "discuss" has 20 frames: 4 phones would give 2 - 10 * 4/20 = 0, which is already not
        // heard.
        EXPECT_EQ(judged[0].Heard(), c.discussPhones < 4) << c.name << ": the wrong word keeps its verdict";
        // With 25 frames "budget" reaches 0 at 5 phones, so 2 is heard while 6 and 30 are not.
        EXPECT_EQ(judged[2].Heard(), c.budgetPhones < 5) << c.name << ": the wrong word keeps its verdict";
    }
}

TEST(WordLocalEvidence, WhatLeavingTheWordOutLosesPerFrame) {
    Heard grammar;
    grammar.segments = {Segment("we", 0, 9, -30.0, 2), Segment("need", 10, 29, -40.0, 3), Segment("it", 30, 39, -20.0, 2)};
    struct Case { std::optional<double> with, without; double perFrame; };
    // The loss is the score with "need" minus the score without it, over its 20 frames: -300 + 400
    // = 100 gives 5.0, and -300 + 290 gives -0.5. The third case would be 30 and is cut. A missing
    // score counts as the extreme: no way to keep the word is the worst value, no way to leave it
    // out the best.
    const std::vector<Case> cases = {
        {-300.0, -400.0, 5.0},                          // 100 nats over need's 20 frames
        {-300.0, -290.0, -0.5},                         // leaving it out is better: squeezed in
        {-300.0, -900.0, LocalGainLimit},               // at most the limit
        {std::nullopt, -400.0, -LocalGainLimit},        // the word cannot be decoded there at all
        {-300.0, std::nullopt, LocalGainLimit},         // it cannot be left out
    };
    for (const Case& c : cases) {
        FakeScorer scorer;
        // A score that is not entered makes FakeScorer report the sequence as one that cannot be
        // followed.
        if (c.with) scorer.scores[{"we", "need", "it"}] = *c.with;
        if (c.without) scorer.scores[{"we", "it"}] = *c.without;
        const PositionJudgement need =
            JudgePositions({"we", "need", "it"}, grammar, EvenLoop(), ConfidenceWeights::Fitted(), &scorer, false, true).at(1);
        EXPECT_DOUBLE_EQ(need.features[6], c.perFrame);
        // The total follows from the value already cut, so 30 per frame counts as the limit here
        // too: value * 20 frames / 10.
        EXPECT_DOUBLE_EQ(need.features[7], c.perFrame * 2.0) << "in tens of nats over 20 frames";
        // The cap keeps a large gain from making up for other evidence, while a loss still counts
        // in full.
        EXPECT_DOUBLE_EQ(need.features[14], std::min(c.perFrame, LeaveOutGainCap)) << "capped above, not below";
    }
    const PositionJudgement unchecked =
        JudgePositions({"we", "need", "it"}, grammar, EvenLoop(), ConfidenceWeights::Fitted()).at(1);
    EXPECT_DOUBLE_EQ(unchecked.features[6], 0.0) << "no scorer, no local evidence";
}

TEST(WordLocalEvidence, DecodedOnlyWhereItCouldChangeTheVerdict) {
    Heard grammar;
    // The fourth word keeps "need" away from the end. While speaking, the word before the last is
    // not settled, and the interim cases would then not be decoded for that reason.
    grammar.segments = {Segment("we", 0, 9, -30.0, 2), Segment("need", 10, 29, -40.0, 3), Segment("it", 30, 39, -20.0, 2),
                        Segment("now", 40, 49, -20.0, 2)};
    // Only the local evidence counts, the loss of leaving the word out as it
    // is or capped: it moves the confidence by at most LocalGainLimit (10)
    // either way.
    struct Case { double bias; bool interim; bool decoded; bool heard; };
    // A word is decoded again when the line lies within 10 of its confidence. With bias 5 that
    // reach is -5..15 around 0, so it is asked; with 12 it is 2..22, so it is not. While speaking
    // the line is 20, which 2..22 does hold and 21..41 does not.
    const std::vector<Case> cases = {
        {5.0, false, true, false},    // within reach of 0: leaving "need" out is far better
        {12.0, false, false, true},   // heard whatever the evidence
        {-12.0, false, false, false}, // wrong whatever the evidence
        {12.0, true, true, false},    // while speaking the line is the early margin (20)
        {31.0, true, false, false},   // reported early whatever the evidence
    };
    for (const std::size_t feature : {std::size_t{6}, std::size_t{14}}) {
        for (const Case& c : cases) {
            ConfidenceWeights weights;
            weights.feature[feature] = 1.0;
            weights.bias = c.bias;
            weights.earlyMargin = 20.0;
            FakeScorer scorer;
            // Leaving "need" out is better by 200 nats over 20 frames, so the evidence is -10 in
            // full. If the word is decoded at all, its confidence drops by the most it can.
            scorer.scores = {{{"we", "need", "it"}, -300.0}, {{"we", "it"}, -100.0}};
            const PositionJudgement need =
                JudgePositions({"we", "need", "it", "now"}, grammar, EvenLoop(), weights, &scorer, c.interim).at(1);
            bool asked = false;
            // Neighbouring words send questions of their own, so the sequence that holds the word,
            // first in each list, is used to find the one about "need".
            for (const auto& question : scorer.asked) asked = asked || std::get<0>(question).front() == std::vector<std::string>{"we", "need", "it"};
            const std::string name = "feature " + std::to_string(feature) + ", bias " + std::to_string(c.bias) +
                                     (c.interim ? " while speaking" : "");
            EXPECT_EQ(asked, c.decoded) << name;
            // A feature that was not gathered stays at 0, so the confidence is then the bias
            // alone.
            EXPECT_DOUBLE_EQ(need.features[feature], c.decoded ? -LocalGainLimit : 0.0) << name;
            // `heard` is not compared while speaking, as the line there is the early margin: 12 -
            // 10 = 2 is above 0 but far below 20.
            if (!c.interim) {
                EXPECT_EQ(need.Heard(), c.heard) << name;
            }
        }
    }
}

TEST(WordLocalEvidence, AWordSqueezedInLosesItsConfidence) {
    Heard grammar;
    grammar.segments = {Segment("we", 0, 9, -30.0, 2), Segment("need", 10, 29, -40.0, 3), Segment("it", 30, 39, -20.0, 2)};
    FakeScorer needed, squeezed;
    // Leaving "need" out costs 100 nats in the first scorer and gains 20 in the second, 5.0 and
    // -1.0 per frame. Everything else is equal, so a difference in confidence comes from this
    // evidence.
    needed.scores = {{{"we", "need", "it"}, -300.0}, {{"we", "it"}, -400.0}};
    squeezed.scores = {{{"we", "need", "it"}, -300.0}, {{"we", "it"}, -280.0}};
    const ConfidenceWeights weights = ConfidenceWeights::Fitted();
    const double kept = JudgePositions({"we", "need", "it"}, grammar, EvenLoop(), weights, &needed, false, true).at(1).confidence;
    const double lost = JudgePositions({"we", "need", "it"}, grammar, EvenLoop(), weights, &squeezed, false, true).at(1).confidence;
    // The order alone is tested, so the weights can be fitted again without new numbers here.
    EXPECT_GT(kept, lost) << "the fitted weights count leaving the word out as evidence";
}

TEST(WordLocalEvidence, WhileSpeakingTheWordBeforeTheLastIsNotCheckedYet) {
    Heard grammar;
    grammar.segments = {Segment("we", 0, 9, -30.0, 2), Segment("need", 10, 29, -40.0, 3), Segment("it", 30, 39, -20.0, 2)};
    FakeScorer scorer;
    scorer.scores = {{{"we", "need", "it"}, -300.0}, {{"we", "it"}, -400.0}, {{"need", "it"}, -200.0}, {{"need"}, -300.0}};
    // With the flag that checks each matched word set, a word skipped here is skipped because it
    // is not settled, not because its verdict is out of reach.
    const std::vector<PositionJudgement> interim =
        JudgePositions({"we", "need", "it"}, grammar, EvenLoop(), ConfidenceWeights::Fitted(), &scorer, true, true);
    EXPECT_TRUE(interim[0].settled);
    EXPECT_FALSE(interim[1].settled) << "its neighbour after it may still grow";
    EXPECT_FALSE(interim[2].settled);
    // For "we" the right neighbour "need" is complete. For "need" it is "it", the word still being
    // spoken, whose end frame would set the end of the stretch.
    ASSERT_EQ(scorer.asked.size(), 1u) << "only the settled word was decoded again";
    EXPECT_EQ(std::get<0>(scorer.asked[0]), (Sequences{{"we", "need"}, {"need"}}));
    // The scorer keeps its record across calls, so the interim question has to go before the
    // second run.
    scorer.asked.clear();
    const std::vector<PositionJudgement> final =
        JudgePositions({"we", "need", "it"}, grammar, EvenLoop(), ConfidenceWeights::Fitted(), &scorer, false, true);
    EXPECT_TRUE(final[1].settled);
    const std::vector<Sequences> eachWord = {{{"we", "need"}, {"need"}}, {{"we", "need", "it"}, {"we", "it"}},
                                             {{"need", "it"}, {"need"}}};
    for (const Sequences& word : eachWord) {
        // The whole list of sequences is compared. It is a plain pair here because the segments
        // have no pronunciation and the scorer offers no near misses, either of which could add
        // sequences. The order of the questions is left open.
        EXPECT_TRUE(std::any_of(scorer.asked.begin(), scorer.asked.end(),
                                [&](const auto& asked) { return std::get<0>(asked) == word; }))
            << "at the end every matched word is checked: " << word.front().front();
    }
}

}  // namespace
}  // namespace Vell::Recognizer
