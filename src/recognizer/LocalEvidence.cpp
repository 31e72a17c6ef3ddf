#include "recognizer/LocalEvidence.h"

#include <algorithm>
#include <chrono>

namespace Vell::Recognizer {
namespace {

// The decoder's frames: one every 160 samples, each 410 samples long.
constexpr std::size_t FrameShift = 160;
constexpr std::size_t FrameLength = 410;

}  // namespace

LocalScores ScoreAround(const Heard& grammar, std::size_t at, ISequenceScorer& scorer, bool leftNeighbour,
                        bool rightNeighbour) {
    LocalScores scores;
    if (at >= grammar.segments.size()) return scores;
    const HeardSegment& word = grammar.segments[at];
    std::vector<std::string> before, after;
    scores.firstFrame = std::max(0, word.firstFrame - LocalEdgeFrames);
    scores.lastFrame = word.lastFrame + LocalEdgeFrames;
    if (at > 0 && leftNeighbour) {
        const HeardSegment& left = grammar.segments[at - 1];
        before.push_back(left.name);
        scores.firstFrame = left.firstFrame;
    }
    if (at + 1 < grammar.segments.size() && rightNeighbour) {
        const HeardSegment& right = grammar.segments[at + 1];
        after.push_back(right.name);
        scores.lastFrame = right.lastFrame;
    }
    auto sequence = [&](std::vector<std::string> middle) {
        std::vector<std::string> names = before;
        names.insert(names.end(), middle.begin(), middle.end());
        names.insert(names.end(), after.begin(), after.end());
        return names;
    };
    // A word heard alone has no neighbours to leave it out between.
    std::vector<std::vector<std::string>> sequences = {sequence({word.name})};
    if (!before.empty() || !after.empty()) sequences.push_back(sequence({}));
    const std::vector<std::optional<double>> scored = scorer.Score(sequences, scores.firstFrame, scores.lastFrame);
    if (scored.size() > 0) scores.with = scored[0];
    if (scored.size() > 1) scores.without = scored[1];
    return scores;
}

void PeriodSequenceScorer::Reset(std::vector<float> cepstralMean) {
    _mean = std::move(cepstralMean);
    _scores.clear();
    _decodes = 0;
    _seconds = 0.0;
}

std::vector<std::optional<double>> PeriodSequenceScorer::Score(const std::vector<std::vector<std::string>>& sequences,
                                                                int firstFrame, int lastFrame) {
    std::vector<std::optional<double>> scores(sequences.size());
    if (firstFrame < 0 || lastFrame < firstFrame) return scores;
    auto key = std::make_tuple(sequences, firstFrame, lastFrame);
    if (auto it = _scores.find(key); it != _scores.end()) return it->second;
    const std::size_t begin = static_cast<std::size_t>(firstFrame) * FrameShift;
    const std::size_t end = std::min(_audio.size(), static_cast<std::size_t>(lastFrame) * FrameShift + FrameLength);
    if (begin + FrameLength <= end) {
        ++_decodes;
        const auto start = std::chrono::steady_clock::now();
        scores = _decoder.SequenceScores(sequences, std::span<const int16_t>(_audio.data() + begin, end - begin), _mean);
        _seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    _scores.emplace(std::move(key), scores);
    return scores;
}

}  // namespace Vell::Recognizer
