#include "recognizer/LocalEvidence.h"

#include <algorithm>
#include <chrono>

#include "recognizer/WordConfidence.h"

namespace Vell::Recognizer {
namespace {

// The decoder's frames: one every 160 samples, each 410 samples long.
constexpr std::size_t FrameShift = 160;
constexpr std::size_t FrameLength = 410;

}  // namespace

namespace {

// The neighbours of segment `at` that take part in its stretch, and the
// stretch's frames.
struct Surroundings {
    std::vector<std::string> before, after;
    int firstFrame = 0, lastFrame = 0;

    std::vector<std::string> With(const std::vector<std::string>& middle) const {
        std::vector<std::string> names = before;
        names.insert(names.end(), middle.begin(), middle.end());
        names.insert(names.end(), after.begin(), after.end());
        return names;
    }
};

Surroundings Around(const Heard& grammar, std::size_t at, bool leftNeighbour, bool rightNeighbour) {
    const HeardSegment& word = grammar.segments[at];
    Surroundings around;
    around.firstFrame = std::max(0, word.firstFrame - LocalEdgeFrames);
    around.lastFrame = word.lastFrame + LocalEdgeFrames;
    if (at > 0 && leftNeighbour) {
        const HeardSegment& left = grammar.segments[at - 1];
        around.before.push_back(left.name);
        around.firstFrame = left.firstFrame;
    }
    if (at + 1 < grammar.segments.size() && rightNeighbour) {
        const HeardSegment& right = grammar.segments[at + 1];
        around.after.push_back(right.name);
        around.lastFrame = right.lastFrame;
    }
    return around;
}

}  // namespace

LocalScores ScoreAround(const Heard& grammar, std::size_t at, ISequenceScorer& scorer, bool leftNeighbour,
                        bool rightNeighbour) {
    LocalScores scores;
    if (at >= grammar.segments.size()) return scores;
    const Surroundings around = Around(grammar, at, leftNeighbour, rightNeighbour);
    scores.firstFrame = around.firstFrame;
    scores.lastFrame = around.lastFrame;
    // A word heard alone has no neighbours to leave it out between.
    std::vector<std::vector<std::string>> sequences = {around.With({grammar.segments[at].name})};
    if (!around.before.empty() || !around.after.empty()) sequences.push_back(around.With({}));
    const std::vector<std::optional<double>> scored = scorer.Score(sequences, scores.firstFrame, scores.lastFrame);
    if (scored.size() > 0) scores.with = scored[0];
    if (scored.size() > 1) scores.without = scored[1];
    return scores;
}

std::optional<double> NearMissLead(const Heard& grammar, std::size_t at, const std::vector<std::string>& misses,
                                   ISequenceScorer& scorer) {
    if (at >= grammar.segments.size()) return std::nullopt;
    const HeardSegment& word = grammar.segments[at];
    const Surroundings around = Around(grammar, at, true, true);
    std::vector<std::vector<std::string>> sequences = {around.With({word.name})};
    for (const std::string& miss : misses) sequences.push_back(around.With({miss}));
    const std::vector<std::optional<double>> scored = scorer.Score(sequences, around.firstFrame, around.lastFrame);
    if (scored.empty() || !scored[0]) return std::nullopt;
    std::optional<double> best;
    for (std::size_t k = 1; k < scored.size(); ++k) {
        if (scored[k] && (!best || *scored[k] > *best)) best = scored[k];
    }
    if (!best) return LocalGainLimit * word.Frames();
    return *scored[0] - *best;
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
