#pragma once
// Evidence about one matched word from the frames around it decoded again.
//
// The grammar search must explain the whole utterance at once, so a short
// omitted word is squeezed into its neighbours' frames and a word said wrong
// forced onto the expected one. Here only the stretch from the start of the
// segment before the word to the end of the segment after it is decoded
// again, in one pass through short fixed sequences:
//   - with the word:      before WORD after
//   - without it:         before after
//   - when asked for, its phones one by one:  before W1 W2 ... after
// A word really said costs its neighbours dearly when it is left out; a word
// squeezed in costs almost nothing. The phones show which of them the
// audio there fits badly (WordConfidence.h). (Free phones in the word's
// place would tell nothing the phone loop over the whole utterance does
// not.) Scores are acoustic log-likelihoods in nats from the same pass, so
// they compare.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "recognizer/SentenceDecoder.h"

namespace Vell::Recognizer {

// Decodes stretches of one utterance through word sequences.
class ISequenceScorer {
public:
    virtual ~ISequenceScorer() = default;
    // The acoustic scores of frames [firstFrame, lastFrame] forced through
    // each of `sequences` (of HeardSegment names), decoded
    // together; nothing for a sequence that cannot be followed, and for all
    // when those frames were not heard. With `paths`, also each sequence's
    // best path, its frames counted from the start of the utterance (empty
    // when not followed).
    virtual std::vector<std::optional<double>> Score(const std::vector<std::vector<std::string>>& sequences,
                                                     int firstFrame, int lastFrame,
                                                     std::vector<Heard>* paths = nullptr) = 0;
    // The names of the near misses of the word named `name` that may stand
    // in a sequence in its place; none by default.
    virtual std::vector<std::string> NearMisses(const std::string& /*name*/) { return {}; }
};

struct LocalScores {
    std::optional<double> with, without;
    int firstFrame = 0, lastFrame = 0;  // the stretch decoded again
    // Asked for: the word aligned phone by phone in the same pass, through
    // its neighbours and its phones one by one, each a one-phone
    // pseudo-word (as the phone loop hears phones, so that their scores
    // compare); the word's phones' segments in order, nothing when that
    // cannot be followed or the word's phones are not known.
    std::optional<std::vector<HeardSegment>> phones;
};

// The two decodes for the segment `at` of `grammar` (a matched word). A
// word first or last in the hypothesis gets this many frames of what lies
// beyond it instead of a neighbour.
// With `leftNeighbour` or `rightNeighbour` false, the segment on that side
// takes no part (a word judged wrong, whose frames may have pulled the
// boundary): the stretch ends that many frames beyond the word instead.
inline constexpr int LocalEdgeFrames = 20;
LocalScores ScoreAround(const Heard& grammar, std::size_t at, ISequenceScorer& scorer, bool leftNeighbour = true,
                        bool rightNeighbour = true, bool alignPhones = false);

// How much better the stretch of ScoreAround (both neighbours taking part)
// scores with the word `at` itself than with the best of `misses` (its near
// misses' decoder names) in its place, all decoded in one pass (nats);
// nothing when the word's own sequence cannot be followed, and
// LocalGainLimit per frame of the word when none of the misses can.
std::optional<double> NearMissLead(const Heard& grammar, std::size_t at, const std::vector<std::string>& misses,
                                   ISequenceScorer& scorer);

// The scorer of a listening period: a word sequence decoder over the
// period's audio, with the channel normalisation the grammar search used.
// Remembers every stretch it scored, so a word judged again in a later
// hypothesis with the same neighbours and frames costs nothing.
class PeriodSequenceScorer : public ISequenceScorer {
public:
    // `decoder` (a word sequence decoder prepared for the period's sentence)
    // and `audio` (every sample of the period so far, from its start) must
    // outlive the scorer's use in the period.
    PeriodSequenceScorer(SentenceDecoder& decoder, const std::vector<int16_t>& audio) : _decoder(decoder), _audio(audio) {}

    // A new period (or the same audio decoded afresh): forgets all scores.
    void Reset(std::vector<float> cepstralMean);
    std::vector<std::optional<double>> Score(const std::vector<std::vector<std::string>>& sequences, int firstFrame,
                                             int lastFrame, std::vector<Heard>* paths = nullptr) override;
    std::vector<std::string> NearMisses(const std::string& name) override { return _decoder.NearMissNames(name); }
    // Decodes made since Reset, and the seconds they took (for benchmarks).
    int Decodes() const { return _decodes; }
    double Seconds() const { return _seconds; }

private:
    SentenceDecoder& _decoder;
    const std::vector<int16_t>& _audio;
    std::vector<float> _mean;
    // The samples of frames [firstFrame, lastFrame]; empty when not heard.
    std::span<const int16_t> Stretch(int firstFrame, int lastFrame) const;

    struct Scored {
        std::vector<std::optional<double>> scores;
        std::vector<Heard> paths;
    };
    std::map<std::tuple<std::vector<std::vector<std::string>>, int, int>, Scored> _scored;
    int _decodes = 0;
    double _seconds = 0.0;
};

}  // namespace Vell::Recognizer
