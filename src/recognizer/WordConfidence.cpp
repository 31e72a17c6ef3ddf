#include "recognizer/WordConfidence.h"

#include <algorithm>
#include <cmath>

#include "recognizer/WordAlignment.h"

namespace Vell::Recognizer {
namespace {

constexpr double GarbageShareAllowed = 0.3;

}  // namespace

ConfidenceWeights ConfidenceWeights::Fitted() {
    ConfidenceWeights weights;
    // The confidence of the first ten features was fitted with
    // bench/speech/TrainConfidence.py --accept-unsaid 5 on the tuning
    // split's eight voices heard with the noise floor; refits with more
    // tuning sets, the near-miss lead or products of features traded said
    // words for substitutions along the same curve. The phone gains (the
    // word aligned phone by phone) were then fitted on top of it on the
    // clean tuning set (that confidence as one feature, the four phone
    // features as the others), twice: the second time on the evidence the
    // first fit's weights gathered, as a verdict changes which neighbours
    // are decoded again. Then the capped loss of leaving the word out was
    // fitted on top of that confidence in the same way, on the tuning sets
    // together (clean, noise, rooms, tempo, pitch), and once more on the
    // evidence its first weights gathered; with it 96.3 % of their said
    // words were judged correct instead of 95.9 %. The bias is placed where
    // at most 5 % of the substituted or omitted words of all the tuning
    // sets together (those and the lead-in) are accepted: 96.1 % of their
    // said words judged correct, 4.9 % accepted, and 53.4 % of the tuning
    // near misses rejected. The early margin keeps 0.5 % of all their
    // unsaid words from being reported while speaking. The near-miss lead
    // stays at 0: with it, more near misses were rejected but fewer said
    // words judged correct.
    weights.feature = {-0.2617, -0.1421, 0.1228, -10.1503, -2.7193, -20.8379, 0.1328, -0.0239,
                       -0.8828, 0.0,     -0.1410, -0.4935, 0.5438,   -2.0189,  0.2414};
    weights.bias = 3.9532;
    weights.earlyMargin = 2.00;
    // Within 0.15 or 0.3 a frame alike, the tuning split judged 95.2 against
    // 95.1 % of said words correct, near misses and substitutions unchanged.
    weights.nearMissOutscoredLead = -0.15;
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

PhoneGains ScorePhones(const std::optional<std::vector<HeardSegment>>& aligned, const Heard& phones) {
    PhoneGains gains;
    if (!aligned || aligned->empty()) return gains;
    double worst = -PhoneGainLimit, sum = 0.0, worstTotal = -PhoneGainLimit;
    int shortPhones = 0;
    for (const HeardSegment& phone : *aligned) {
        const double loop = ScoreOverFrames(phones, phone.firstFrame, phone.lastFrame);
        const double gain = std::clamp((loop - phone.acoustic) / std::max(1, phone.Frames()), -PhoneGainLimit, PhoneGainLimit);
        worst = std::max(worst, gain);
        worstTotal = std::max(worstTotal, std::clamp((loop - phone.acoustic) / 10.0, -PhoneGainLimit, PhoneGainLimit));
        if (phone.Frames() <= 3) ++shortPhones;
        sum += gain;
    }
    gains.worst = worst;
    gains.worstTotal = worstTotal;
    gains.shortShare = static_cast<double>(shortPhones) / static_cast<double>(aligned->size());
    gains.mean = sum / static_cast<double>(aligned->size());
    return gains;
}

// Edits (insertions, deletions, substitutions) that turn one phone string
// into the other.
std::size_t EditDistance(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

double PhoneDisagreement(const HeardSegment& word, const Heard& phones) {
    if (word.pronunciation.empty()) return 0.0;
    std::vector<std::string> heard;
    for (const HeardSegment& phone : phones.segments) {
        const int middle = (phone.firstFrame + phone.lastFrame) / 2;
        if (middle >= word.firstFrame && middle <= word.lastFrame && !phone.pronunciation.empty()) {
            heard.push_back(phone.pronunciation.front());
        }
    }
    const double edits = static_cast<double>(EditDistance(heard, word.pronunciation));
    return std::min(PhoneDisagreementLimit, edits / static_cast<double>(word.pronunciation.size()));
}

bool NearMissBesideGarbage(const Heard& grammar, std::size_t at) {
    if (at >= grammar.segments.size() || grammar.segments[at].confusion.empty()) return false;
    const std::string prefix = "~" + grammar.segments[at].confusion + "~";
    if (!grammar.segments[at].word.starts_with(prefix)) return false;
    const bool before = at > 0 && grammar.segments[at - 1].word == GarbageWord;
    const bool after = at + 1 < grammar.segments.size() && grammar.segments[at + 1].word == GarbageWord;
    return before || after;
}

double NearMissLeadPerFrame(const Heard& grammar, std::size_t at, ISequenceScorer& local) {
    const std::vector<std::string> misses = local.NearMisses(grammar.segments[at].name);
    if (misses.empty()) return NearMissLeadLimit;
    const std::optional<double> lead = NearMissLead(grammar, at, misses, local);
    if (!lead) return -NearMissLeadLimit;
    return std::clamp(*lead / std::max(1, grammar.segments[at].Frames()), -NearMissLeadLimit, NearMissLeadLimit);
}

bool NearMissOutscored(const Heard& grammar, std::size_t at, ISequenceScorer& local, const ConfidenceWeights& weights) {
    const HeardSegment& segment = grammar.segments[at];
    if (!weights.nearMissOutscoredLead || segment.confusion.empty()) return false;
    const std::string prefix = "~" + segment.confusion + "~";
    if (!segment.name.starts_with(prefix)) return false;
    // The near miss's lead over the word is the word's shortfall.
    const std::optional<double> lead = NearMissLead(grammar, at, {segment.name.substr(prefix.size())}, local);
    return lead && -*lead / std::max(1, segment.Frames()) > *weights.nearMissOutscoredLead;
}

double Confidence(const ConfidenceWeights& weights, const ConfidenceFeatures& features) {
    double confidence = weights.bias;
    for (std::size_t f = 0; f < ConfidenceFeatureCount; ++f) confidence += weights.feature[f] * features[f];
    return confidence;
}

// How far the phone gains can move the confidence.
double PhoneReach(const ConfidenceWeights& weights) {
    return PhoneGainLimit * (std::abs(weights.feature[10]) + std::abs(weights.feature[11]) + std::abs(weights.feature[12])) +
           std::abs(weights.feature[13]);
}

// What the word's own sequence scores above another, per frame of the word.
double LocalGain(const std::optional<double>& with, const std::optional<double>& other, int frames) {
    if (!with) return -LocalGainLimit;
    if (!other) return LocalGainLimit;
    return std::clamp((*with - *other) / std::max(1, frames), -LocalGainLimit, LocalGainLimit);
}

// What leaving the word out loses, per frame of the word and in all.
void SetLocalGain(PositionJudgement& judgement, double gain, int frames) {
    judgement.features[6] = gain;
    judgement.features[7] = gain * std::max(1, frames) / 10.0;
    judgement.features[14] = std::min(gain, LeaveOutGainCap);
}

// Decodes the frames around the matched word `at` again and sets the
// features that come of it.
void AddLocalEvidence(const Heard& grammar, std::size_t at, const Heard& phones, const ConfidenceWeights& weights,
                      ISequenceScorer& local, bool checkAll, PositionJudgement& judgement) {
    const HeardSegment& word = grammar.segments[at];
    const bool phonesCount = checkAll || PhoneReach(weights) > 0.0;
    const LocalScores scores = ScoreAround(grammar, at, local, true, true, phonesCount);
    SetLocalGain(judgement, LocalGain(scores.with, scores.without, word.Frames()), word.Frames());
    if (checkAll || weights.feature[9] != 0.0) judgement.features[9] = NearMissLeadPerFrame(grammar, at, local);
    if (phonesCount) {
        const PhoneGains gains = ScorePhones(scores.phones, phones);
        judgement.features[10] = gains.worst;
        judgement.features[11] = gains.mean;
        judgement.features[12] = gains.worstTotal;
        judgement.features[13] = gains.shortShare;
    }
}

std::vector<PositionJudgement> JudgePositions(const std::vector<std::string>& expected, const Heard& grammar,
                                              const Heard& phones, const ConfidenceWeights& weights,
                                              ISequenceScorer* local, bool interim, bool checkAll) {
    const bool nextWrongExplains = weights.garbageBeforeWrongWord;
    std::vector<PositionJudgement> judgements(expected.size());
    // Each garbage phone is its own heard word here; garbage never matches.
    std::vector<std::string> words;
    int garbageFrames = 0, allFrames = 0;
    for (std::size_t s = 0; s < grammar.segments.size(); ++s) {
        const HeardSegment& segment = grammar.segments[s];
        words.push_back(segment.word);
        allFrames += segment.Frames();
        if (segment.word == GarbageWord) garbageFrames += segment.Frames();
        if (NearMissBesideGarbage(grammar, s) || (local && !interim && NearMissOutscored(grammar, s, *local, weights))) {
            words.back() = segment.word.substr(segment.confusion.size() + 2);
        }
    }
    // A wrong word or two leave some garbage; only more than that hints at
    // a different sentence, and should not count against the words around
    // a single mistake.
    const double garbageShare = allFrames > 0 ? static_cast<double>(garbageFrames) / allFrames : 0.0;
    const double garbageBeyond = std::max(0.0, garbageShare - GarbageShareAllowed);
    const WordAlignment alignment = AlignWords(expected, words);
    std::vector<bool> localDone(expected.size(), false);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int h = alignment.matchedHeard[i];
        if (h < 0) continue;
        const auto at = static_cast<std::size_t>(h);
        const HeardSegment& word = grammar.segments[at];
        PositionJudgement& judgement = judgements[i];
        judgement.matched = true;
        judgement.segment = h;
        judgement.settled = at + (interim && local ? 2 : 1) < grammar.segments.size();
        const double frames = std::max(1, word.Frames());
        const double loop = ScoreOverFrames(phones, word.firstFrame, word.lastFrame);
        const double gainPerFrame = (loop - word.acoustic) / frames;
        // Garbage in the place of the next expected word is that word said
        // wrong: it tells nothing against this one, which keeps one wrong
        // word from pulling its neighbour down with it.
        const bool nextWrong = i + 1 < expected.size() && alignment.matchedHeard[i + 1] < 0;
        const bool garbageAfter = at + 1 < grammar.segments.size() && grammar.segments[at + 1].word == GarbageWord &&
                                  !(nextWrongExplains && nextWrong);
        judgement.features = {gainPerFrame,
                              gainPerFrame * frames / 10.0,
                              -word.acoustic / frames,
                              word.phones / frames,
                              garbageAfter ? 1.0 : 0.0,
                              garbageBeyond,
                              0.0,
                              0.0,
                              PhoneDisagreement(word, phones),
                              0.0,
                              0.0,
                              0.0,
                              0.0,
                              0.0,
                              0.0};
        // The local evidence moves the confidence by at most this much; where
        // that cannot change the verdict asked for (reported while speaking,
        // or heard at the end) the decode is spared.
        const double reach = LocalGainLimit * (std::abs(weights.feature[6]) + std::abs(weights.feature[7]) * frames / 10.0 +
                                               std::abs(weights.feature[14])) +
                             NearMissLeadLimit * std::abs(weights.feature[9]) + PhoneReach(weights);
        const double line = interim ? weights.earlyMargin : 0.0;
        const double before = Confidence(weights, judgement.features);
        const bool decisive = checkAll || (before - reach <= line && before + reach > line);
        if (local && decisive && (judgement.settled || !interim)) {
            AddLocalEvidence(grammar, at, phones, weights, *local, checkAll, judgement);
            localDone[i] = true;
        }
        judgement.confidence = Confidence(weights, judgement.features);
    }
    if (!local || interim || weights.besideWrongMost <= 0) return judgements;
    const auto wrong = static_cast<int>(std::count_if(judgements.begin(), judgements.end(),
                                                      [](const PositionJudgement& j) { return !j.Heard(); }));
    if (wrong > weights.besideWrongMost) return judgements;
    // The words judged wrong are judged on all their evidence, so that the
    // rule below compares them whether or not it was needed above (it
    // cannot make them right).
    for (std::size_t i = 0; i < expected.size(); ++i) {
        PositionJudgement& judgement = judgements[i];
        if (!judgement.matched || judgement.Heard() || localDone[i]) continue;
        AddLocalEvidence(grammar, static_cast<std::size_t>(judgement.segment), phones, weights, *local, checkAll, judgement);
        judgement.confidence = Confidence(weights, judgement.features);
    }
    // Decided on the first verdicts only, so that the order of the words
    // does not matter.
    std::vector<bool> wrongAt(expected.size());
    std::vector<double> first(expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        wrongAt[i] = !judgements[i].Heard();
        // Compared without the garbage after each: that may be the other
        // word's spill.
        first[i] = judgements[i].confidence - weights.feature[4] * judgements[i].features[4];
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        PositionJudgement& judgement = judgements[i];
        if (!judgement.matched || judgement.Heard()) continue;
        // Of two neighbours judged wrong, only the more confident one is
        // decoded again without the other: the word said wrong keeps its
        // verdict.
        auto pulling = [&](std::size_t j) {
            return wrongAt[j] && (!judgements[j].matched || first[j] < first[i]);
        };
        const bool leftWrong = i > 0 && pulling(i - 1);
        const bool rightWrong = i + 1 < expected.size() && pulling(i + 1);
        // Only a word at the edge of the mistake: one between two words
        // judged wrong is part of it.
        const bool betweenWrong = i > 0 && wrongAt[i - 1] && i + 1 < expected.size() && wrongAt[i + 1];
        if ((!leftWrong && !rightWrong) || betweenWrong) continue;
        const auto at = static_cast<std::size_t>(alignment.matchedHeard[i]);
        const HeardSegment& word = grammar.segments[at];
        const LocalScores scores = ScoreAround(grammar, at, *local, !leftWrong, !rightWrong);
        SetLocalGain(judgement, LocalGain(scores.with, scores.without, word.Frames()), word.Frames());
        // Garbage after it is the wrong word's doing too: spilling over from
        // the word after it, or the boundaries that the word before it
        // pulled.
        judgement.features[4] = 0.0;
        judgement.confidence = Confidence(weights, judgement.features) - weights.besideWrongMargin;
    }
    return judgements;
}

}  // namespace Vell::Recognizer
