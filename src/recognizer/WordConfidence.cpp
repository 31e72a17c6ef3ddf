#include "recognizer/WordConfidence.h"

#include <algorithm>

#include "recognizer/WordAlignment.h"

namespace Vell::Recognizer {
namespace {

constexpr double GarbageShareAllowed = 0.3;

}  // namespace

ConfidenceWeights ConfidenceWeights::Fitted() {
    ConfidenceWeights weights;
    // Fitted with bench/speech/TrainConfidence.py (at most 2.5 % of the
    // tuning split's substituted or omitted words accepted; 0.5 % of all its
    // unsaid words while speaking).
    weights.feature = {0.3710, -0.2821, -0.2917, -9.9277, -2.1544, -34.0024, 0.1629, 0.0082, -3.0531, -0.4567, 0.1510};
    weights.bias = 9.3549;
    weights.earlyMargin = 0.75;
    return weights;
}

double ScoreOverFrames(const Heard& phones, int first, int last) {
    double score = 0.0;
    for (const HeardSegment& phone : phones.segments) {
        const int overlap = std::min(last, phone.lastFrame) - std::max(first, phone.firstFrame) + 1;
        if (overlap > 0) score += phone.acoustic * overlap / phone.Frames();
    }
    return score;
}

// What the word's own sequence scores above another, per frame of the word.
double LocalGain(const std::optional<double>& with, const std::optional<double>& other, int frames) {
    if (!with) return -LocalGainLimit;
    if (!other) return LocalGainLimit;
    return std::clamp((*with - *other) / std::max(1, frames), -LocalGainLimit, LocalGainLimit);
}

std::vector<PositionJudgement> JudgePositions(const std::vector<std::string>& expected, const Heard& grammar,
                                              const Heard& phones, const ConfidenceWeights& weights,
                                              ISequenceScorer* local, bool interim) {
    std::vector<PositionJudgement> judgements(expected.size());
    // Each garbage phone is its own heard word here; garbage never matches.
    std::vector<std::string> words;
    int garbageFrames = 0, allFrames = 0;
    for (const HeardSegment& segment : grammar.segments) {
        words.push_back(segment.word);
        allFrames += segment.Frames();
        if (segment.word == GarbageWord) garbageFrames += segment.Frames();
    }
    // A wrong word or two leave some garbage; only more than that hints at
    // a different sentence, and should not count against the words around
    // a single mistake.
    const double garbageShare = allFrames > 0 ? static_cast<double>(garbageFrames) / allFrames : 0.0;
    const double garbageBeyond = std::max(0.0, garbageShare - GarbageShareAllowed);
    // The speaker's own pace and fit to the model: over all words heard,
    // phones per frame, own score per frame and loop gain per frame.
    double wordFrames = 0.0, wordPhones = 0.0, wordScore = 0.0, wordGain = 0.0;
    for (const HeardSegment& segment : grammar.segments) {
        if (segment.word == GarbageWord) continue;
        wordFrames += segment.Frames();
        wordPhones += segment.phones;
        wordScore -= segment.acoustic;
        wordGain += ScoreOverFrames(phones, segment.firstFrame, segment.lastFrame) - segment.acoustic;
    }
    const double pace = wordFrames > 0 ? wordPhones / wordFrames : 0.0;
    const double usualScore = wordFrames > 0 ? wordScore / wordFrames : 0.0;
    const double usualGain = wordFrames > 0 ? wordGain / wordFrames : 0.0;
    const WordAlignment alignment = AlignWords(expected, words);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int h = alignment.matchedHeard[i];
        if (h < 0) continue;
        const auto at = static_cast<std::size_t>(h);
        const HeardSegment& word = grammar.segments[at];
        PositionJudgement& judgement = judgements[i];
        judgement.matched = true;
        judgement.settled = at + (interim && local ? 2 : 1) < grammar.segments.size();
        const double frames = std::max(1, word.Frames());
        const double loop = ScoreOverFrames(phones, word.firstFrame, word.lastFrame);
        const double gainPerFrame = (loop - word.acoustic) / frames;
        const bool garbageAfter = at + 1 < grammar.segments.size() && grammar.segments[at + 1].word == GarbageWord;
        judgement.features = {gainPerFrame,
                              gainPerFrame * frames / 10.0,
                              -word.acoustic / frames,
                              word.phones / frames,
                              garbageAfter ? 1.0 : 0.0,
                              garbageBeyond,
                              0.0,
                              0.0,
                              pace > 0 ? word.phones / frames / pace : 1.0,
                              -word.acoustic / frames - usualScore,
                              gainPerFrame - usualGain};
        if (local && (judgement.settled || !interim)) {
            const LocalScores scores = ScoreAround(grammar, at, *local);
            judgement.features[6] = LocalGain(scores.with, scores.without, word.Frames());
            judgement.features[7] = judgement.features[6] * word.Frames() / 10.0;
        }
        double confidence = weights.bias;
        for (std::size_t f = 0; f < ConfidenceFeatureCount; ++f) confidence += weights.feature[f] * judgement.features[f];
        judgement.confidence = confidence;
    }
    return judgements;
}

}  // namespace Vell::Recognizer
