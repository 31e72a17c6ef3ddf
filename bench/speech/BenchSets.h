#pragma once
// The benchmark's utterances, grouped in named sets. The tuning sets are the
// first sixteen lines in eight espeak-ng voices and variants, clean
// ("tune"), some of those voices in recording conditions the held-out sets
// do not use (white noise at 15 and 25 dB, other rooms, another tempo,
// other pitches, a lead-in of white noise or silence: "tune-noise",
// "tune-reverb", "tune-tempo", "tune-pitch", "tune-lead-in", every other
// line), and the near misses said by all eight ("near-miss-tune"); every
// other set is held out (decoder settings and confidence weights are never
// fitted on it): the other lines in those voices, other espeak-ng voices,
// Festival voices, sox speed and pitch variants, room reverberation,
// background noise at 20 dB and 10 dB SNR, a lead-in of 0.2-0.5 s of
// silence or low (pink) noise before speech, and near-miss substitutions of
// the kinds Japanese speakers make.
//
// Each learner is one voice in one recording condition, heard by one
// recogniser of its own in a fixed order; a learner's utterances stay
// together, in line order.
#include <cstdint>
#include <string>
#include <vector>

#include "SyntheticSpeech.h"

namespace Vell::Bench {

enum class Kind { Right, Substituted, Omitted, Different, NearMiss };

// How a learner's recording differs from the synthesiser's output.
struct Condition {
    std::vector<std::string> soxEffects;  // speed, pitch, reverberation
    double snrDb = 0.0;                   // background noise at this SNR; 0: none
    std::string noiseColour = "pinknoise";
    enum class LeadIn { None, Silence, LowNoise, Alternate } leadIn = LeadIn::None;
};

struct Learner {
    std::string set;  // the set of its utterances ("tune": tuning lines only)
    Testing::Voice voice;
    Condition condition;
};

struct Utterance {
    std::string set;
    std::string sentence;    // what the recogniser listens for
    std::string said;        // what the voice says
    std::vector<int> truth;  // per position: 1 said, 0 not said, -1 unclear (left out of the figures)
    Kind kind = Kind::Right;
    std::size_t learner = 0;
    int wrongAt = -1;        // the substituted or near-miss word
    std::string confusion;   // near misses: the confusion ("r>l", "th>s", "+vowel", …)
};

const std::vector<Learner>& Learners();
bool IsTuning(const std::string& set);

// Utterances of the learners whose set is listed (all when `sets` is empty).
std::vector<Utterance> MakeSet(const std::vector<std::string>& sets);

// One learner's audio for an utterance, in the capture format; empty when
// synthesis or sox failed. `noise` is the learner's noise bed (NoiseBed).
std::vector<int16_t> MakeAudio(const Utterance& utterance, const Learner& learner, const std::vector<int16_t>& noise);
std::vector<int16_t> NoiseBed(const Condition& condition);

}  // namespace Vell::Bench
