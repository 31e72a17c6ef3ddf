/*
 * Decodes short stretches of one utterance again, so that a word of a grammar hypothesis can be
 * weighed against its absence, its phones or its near misses. ScoreAround and NearMissLead take
 * the stretch from Around, build rival sequences that share the same neighbours, and send them to
 * the scorer in a single call. PeriodSequenceScorer answers from its memory where it can;
 * otherwise it cuts out the samples, runs the decoder and moves the paths onto the utterance's
 * frame count. That memory is keyed by sequences and frames only, not by audio or cepstral mean,
 * so Reset must come before either is replaced.
 */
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

// A neighbour taking part brings its whole segment into the stretch; a side without one gets
// LocalEdgeFrames of margin. A first word on frames 50 to 70 whose right neighbour ends at 95
// gives the stretch 30 to 95. Only the start is clamped here, since Stretch cuts the end to the
// audio. The caller must have checked `at`.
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
                        bool rightNeighbour, bool alignPhones) {
    LocalScores scores;
    if (at >= grammar.segments.size()) return scores;
    const HeardSegment& word = grammar.segments[at];
    const Surroundings around = Around(grammar, at, leftNeighbour, rightNeighbour);
    scores.firstFrame = around.firstFrame;
    scores.lastFrame = around.lastFrame;
    // A word heard alone has no neighbours to leave it out between.
    std::vector<std::vector<std::string>> sequences = {around.With({word.name})};
    const bool leaveOut = !around.before.empty() || !around.after.empty();
    // The order matters when the scores are read back: the word is at 0, the sequence without it
    // at 1 if there is one, and the phones are last.
    if (leaveOut) sequences.push_back(around.With({}));
    std::vector<std::string> phones;
    if (alignPhones) {
        for (const std::string& phone : word.pronunciation) phones.push_back(PhoneName(phone));
    }
    if (!phones.empty()) sequences.push_back(around.With(phones));
    std::vector<Heard> paths;
    const std::vector<std::optional<double>> scored =
        scorer.Score(sequences, scores.firstFrame, scores.lastFrame, phones.empty() ? nullptr : &paths);
    if (scored.size() != sequences.size()) return scores;
    scores.with = scored[0];
    if (leaveOut) scores.without = scored[1];
    if (!phones.empty() && paths.size() == sequences.size() && scored.back()) {
        const std::vector<HeardSegment>& path = paths.back().segments;
        // The word's phones are picked out by position, which holds only if the path has one
        // segment for each name. With one left neighbour and three phones they are segments 1 to
        // 3.
        if (path.size() == sequences.back().size()) {
            const auto first = path.begin() + static_cast<std::ptrdiff_t>(around.before.size());
            std::vector<HeardSegment> aligned(first, first + static_cast<std::ptrdiff_t>(phones.size()));
            // The segments come back under PhoneName names; each is given the single dictionary
            // phone it stands for.
            for (std::size_t k = 0; k < aligned.size(); ++k) aligned[k].pronunciation = {word.pronunciation[k]};
            scores.phones = std::move(aligned);
        }
    }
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
    // Index 0 is the word itself, so the search for the best rival starts at 1. A positive result
    // means the word fits better: -500 against -512 gives a lead of 12.
    for (std::size_t k = 1; k < scored.size(); ++k) {
        if (scored[k] && (!best || *scored[k] > *best)) best = scored[k];
    }
    if (!best) return LocalGainLimit * word.Frames();
    return *scored[0] - *best;
}

void PeriodSequenceScorer::Reset(std::vector<float> cepstralMean) {
    _mean = std::move(cepstralMean);
    _scored.clear();
    _decodes = 0;
    _seconds = 0.0;
}

std::vector<std::optional<double>> PeriodSequenceScorer::Score(const std::vector<std::vector<std::string>>& sequences,
                                                                int firstFrame, int lastFrame,
                                                                std::vector<Heard>* paths) {
    auto key = std::make_tuple(sequences, firstFrame, lastFrame);
    auto it = _scored.find(key);
    if (it == _scored.end()) {
        Scored scored;
        // Sized before decoding, so that a stretch without enough audio still yields one empty
        // score and one empty path per sequence.
        scored.scores.resize(sequences.size());
        scored.paths.resize(sequences.size());
        if (const std::span<const int16_t> samples = Stretch(firstFrame, lastFrame); !samples.empty()) {
            ++_decodes;
            const auto start = std::chrono::steady_clock::now();
            scored.scores = _decoder.SequenceScores(sequences, samples, _mean, &scored.paths);
            _seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The decoder counts frames from the first sample it was given. For a stretch starting
            // at frame 120, its frames 5 to 9 become 125 to 129.
            for (Heard& path : scored.paths) {
                for (HeardSegment& segment : path.segments) {
                    segment.firstFrame += firstFrame;
                    segment.lastFrame += firstFrame;
                }
            }
        }
        // Paths are stored even when this caller did not ask for them, so a later call that does
        // can be served from the same entry.
        it = _scored.emplace(std::move(key), std::move(scored)).first;
    }
    if (paths) *paths = it->second.paths;
    return it->second.scores;
}

// Both frames are inclusive: 10 to 12 gives samples 1600 up to 2330, that is 12 * 160 + 410. An
// end beyond the audio is cut back, and less than one full frame counts as not heard.
std::span<const int16_t> PeriodSequenceScorer::Stretch(int firstFrame, int lastFrame) const {
    if (firstFrame < 0 || lastFrame < firstFrame) return {};
    const std::size_t begin = static_cast<std::size_t>(firstFrame) * FrameShift;
    const std::size_t end = std::min(_audio.size(), static_cast<std::size_t>(lastFrame) * FrameShift + FrameLength);
    if (begin + FrameLength > end) return {};
    return {_audio.data() + begin, end - begin};
}

}  // namespace Vell::Recognizer
