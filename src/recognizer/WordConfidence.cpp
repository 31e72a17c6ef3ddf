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
    weights.feature = {0.3017, -0.2367, -0.5057, -24.0716, -2.2260, -27.1585, 0.1827, 0.0100};
    weights.bias = 8.5600;
    weights.earlyMargin = 0.45;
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
                              0.0};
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
