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
    // tuning split's unsaid words accepted; 0.5 % while speaking).
    weights.feature = {0.2447, -0.2333, -0.7074, -25.6570, -2.3618, -25.7809};
    weights.bias = 12.4663;
    weights.earlyMargin = 4.30;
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

std::vector<PositionJudgement> JudgePositions(const std::vector<std::string>& expected, const Heard& grammar,
                                              const Heard& phones, const ConfidenceWeights& weights) {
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
    const WordAlignment alignment = AlignWords(expected, words);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int h = alignment.matchedHeard[i];
        if (h < 0) continue;
        const auto at = static_cast<std::size_t>(h);
        const HeardSegment& word = grammar.segments[at];
        PositionJudgement& judgement = judgements[i];
        judgement.matched = true;
        judgement.settled = at + 1 < grammar.segments.size();
        const double frames = std::max(1, word.Frames());
        const double loop = ScoreOverFrames(phones, word.firstFrame, word.lastFrame);
        const double gainPerFrame = (loop - word.acoustic) / frames;
        const bool garbageAfter = judgement.settled && grammar.segments[at + 1].word == GarbageWord;
        judgement.features = {gainPerFrame,
                              gainPerFrame * frames / 10.0,
                              -word.acoustic / frames,
                              word.phones / frames,
                              garbageAfter ? 1.0 : 0.0,
                              garbageBeyond};
        double confidence = weights.bias;
        for (std::size_t f = 0; f < ConfidenceFeatureCount; ++f) confidence += weights.feature[f] * judgement.features[f];
        judgement.confidence = confidence;
    }
    return judgements;
}

}  // namespace Vell::Recognizer
