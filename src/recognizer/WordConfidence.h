#pragma once
// Decides, for each expected word, whether the grammar search really heard it.
//
// The grammar search must put every stretch of speech somewhere, so a word
// said wrong is often forced onto the expected word, and a short omitted word
// squeezed into the gap between its neighbours. Each word the alignment
// matches is therefore checked against evidence from the same frames:
//   - how much better a free phone loop scored those frames than the word
//     did (per frame and in total): a word said right is explained about as
//     well by its own phones as by any phones;
//   - the word's own score per frame against the best state of each frame;
//   - phones per frame (an omitted word squeezed in is far too fast);
//   - how far the phones the phone loop heard there are from the word's;
//   - whether garbage follows it, and how much of the utterance beyond a
//     third or so is garbage (then it is likely another sentence);
//   - the frames around it decoded again with and without it (what leaving
//     it out loses, also capped at a few nats a frame), and with each of
//     its near misses in its place (LocalEvidence.h);
//   - the same frames aligned through the word's phones one by one: how
//     much worse than the phone loop its worst phone and its phones on
//     average score, and how many phones were squeezed to their shortest
//     (a word said with one sound wrong has one bad phone, which the
//     average over the word's frames hides).
// A weighted sum of these is the word's confidence; the word counts as heard
// when it is positive. The weights were fitted by logistic regression on the
// tuning split of the speech benchmark's synthetic voices
// (bench/speech/TrainConfidence.py); the held-out split checks them.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "recognizer/LocalEvidence.h"
#include "recognizer/SentenceDecoder.h"

namespace Vell::Recognizer {

// The evidence about one expected word, in the order of ConfidenceWeights::feature.
inline constexpr std::size_t ConfidenceFeatureCount = 15;
using ConfidenceFeatures = std::array<double, ConfidenceFeatureCount>;

struct ConfidenceWeights {
    // Per frame loop gain (nats), total loop gain (tens of nats), own score
    // per frame (nats below the best state), phones per frame, garbage right
    // after the word (0 or 1), share of the utterance's frames heard as
    // garbage beyond 30 %; decoded again, what leaving the word out loses
    // per frame of the word (nats, within +-LocalGainLimit) and in all (tens
    // of nats); edits between the phones the phone loop heard over the word
    // and the word's own, per phone of the word (at most
    // PhoneDisagreementLimit); decoded again with each of the word's near
    // misses in its place, how much better the word scores than the best of
    // them per frame of the word (NearMissLead, within +-NearMissLeadLimit;
    // the limit for a word without near misses); aligned phone by phone,
    // how much better the phone loop scores the frames of the word's worst
    // phone than that phone does, and the same averaged over its phones
    // (nats per frame, within +-PhoneGainLimit; the limit when the phones
    // cannot be aligned), the largest such gain over a phone's frames (tens
    // of nats, within the same limit) and the share of its phones at their
    // shortest (1 when not aligned); last, what leaving the word out loses
    // per frame again, but at most LeaveOutGainCap: past a few nats a frame
    // more loss tells no more that the word was said, and the uncapped
    // feature's weight is kept small by the words that cannot be left out
    // at all (LocalGainLimit).
    ConfidenceFeatures feature = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    double bias = 0.0;
    // Words reported while the learner still speaks need this much more.
    double earlyMargin = 1.0;
    // Garbage right after a word where the next expected word was not heard
    // is that word said wrong, not evidence against this one.
    bool garbageBeforeWrongWord = true;
    // A word in doubt beside a word judged wrong (and not between two such,
    // nor less confident than that one, garbage after either left aside),
    // in a line with at most
    // this many words judged wrong, is decoded again at the end without
    // that neighbour (its frames may have pulled the shared boundary): the
    // new local evidence replaces the old, and garbage after it no longer
    // counts against it. 0: never.
    int besideWrongMost = 3;
    // A word decoded again so must clear this much more confidence.
    double besideWrongMargin = 0.0;
    // At the end, a near miss heard where the expected word itself, decoded
    // again between the same neighbours, scores better than the near miss
    // by more than this per frame (nats) is judged as the word, by the
    // evidence (the benefit of the doubt goes to the learner). Off when not
    // set.
    std::optional<double> nearMissOutscoredLead;

    static ConfidenceWeights Fitted();
};

struct PositionJudgement {
    bool matched = false;     // the alignment matched the word
    bool settled = false;     // more was heard after it
    int segment = -1;         // the grammar hypothesis's segment matched, when matched
    double confidence = 0.0;  // meaningful when matched
    ConfidenceFeatures features{};
    bool Heard() const { return matched && confidence > 0.0; }
};

// A word that cannot be decoded again through its own sequence loses this
// much per frame; one that cannot be left out (or heard alone) gains it.
inline constexpr double LocalGainLimit = 10.0;
inline constexpr double PhoneDisagreementLimit = 2.0;
inline constexpr double NearMissLeadLimit = 2.0;
inline constexpr double PhoneGainLimit = 10.0;
inline constexpr double LeaveOutGainCap = 2.0;

// The phone gains of a word aligned phone by phone (LocalScores::phones),
// each the phone loop's score of a phone's frames above the phone's own: the
// worst phone's and their mean over the phones per frame, the largest over
// a phone's frames, and the share of phones at their shortest. A word not
// aligned gets the worst of each.
struct PhoneGains {
    double worst = PhoneGainLimit;
    double mean = PhoneGainLimit;
    double worstTotal = PhoneGainLimit;  // the largest gain over a phone's frames, tens of nats
    double shortShare = 1.0;             // share of phones at their shortest (3 frames)
};
PhoneGains ScorePhones(const std::optional<std::vector<HeardSegment>>& aligned, const Heard& phones);

// One judgement per expected position. `grammar` is the grammar search's
// hypothesis, `phones` the phone loop's over the same audio. `local`
// decodes the frames around each matched word again; without it those
// features are 0. It is used only where its evidence could still change
// the verdict (the confidence is within reach of 0, or of the early margin
// for an interim hypothesis), or for every word with `checkAll` (to fit
// the weights); elsewhere those features are 0. An interim hypothesis
// (`interim`) is still growing at its end: a word whose neighbour after it
// is the last segment heard is not decoded again yet and counts as not
// settled.
std::vector<PositionJudgement> JudgePositions(const std::vector<std::string>& expected, const Heard& grammar,
                                              const Heard& phones, const ConfidenceWeights& weights,
                                              ISequenceScorer* local = nullptr, bool interim = false,
                                              bool checkAll = false);

// Whether segment `at` of `grammar` is a near miss right beside garbage. The
// garbage is a word said wrong or left out, whose edge sound a near miss
// can take over more cheaply than a garbage phone ("should" heard as
// "shout" before a wrong "train"): such a near miss is judged as the word
// itself, by the evidence, and names no confusion when that holds.
bool NearMissBesideGarbage(const Heard& grammar, std::size_t at);

// The phone loop's acoustic score over frames [first, last]; a phone that
// lies partly inside counts in proportion to its frames inside.
double ScoreOverFrames(const Heard& phones, int first, int last);

}  // namespace Vell::Recognizer
