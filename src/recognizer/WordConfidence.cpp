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
    // Fitted with bench/speech/TrainConfidence.py --accept-unsaid 5 on the
    // tuning split's eight voices heard with the noise floor (at most 5 % of
    // its substituted or omitted words accepted; 0.5 % of all its unsaid
    // words while speaking). Refitted after the neighbour rule (the local
    // evidence of a word beside a wrong one decoded again without it), the
    // same features gave the same trade-off, within 0.1 point. The near-miss lead
    // stays at 0: fitted with it, or added as a penalty where a near miss
    // comes close, it rejected more near misses but judged fewer said words
    // correct at the same share of substitutions accepted (at 5.9 %: 47.7
    // -> 52.3 % near misses rejected, 95.1 -> 92.7 % said). Refitted on the
    // tuning voices in white noise, other rooms and another tempo as well,
    // the weights traded along the same curve (held out: said 93.4 -> 91.7 %,
    // substitutions accepted 7.7 -> 6.1 %), so these stay.
    weights.feature = {-0.2134, -0.1158, 0.1001, -8.2745, -2.2168, -16.9870, 0.1082, -0.0195, -0.7197, 0.0};
    weights.bias = 3.0120;
    weights.earlyMargin = 1.95;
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

// What the word's own sequence scores above another, per frame of the word.
double LocalGain(const std::optional<double>& with, const std::optional<double>& other, int frames) {
    if (!with) return -LocalGainLimit;
    if (!other) return LocalGainLimit;
    return std::clamp((*with - *other) / std::max(1, frames), -LocalGainLimit, LocalGainLimit);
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
    std::vector<double> localPart(expected.size(), 0.0);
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
                              0.0};
        double confidence = weights.bias;
        for (std::size_t f = 0; f < ConfidenceFeatureCount; ++f) confidence += weights.feature[f] * judgement.features[f];
        // The local evidence moves the confidence by at most this much; where
        // that cannot change the verdict asked for (reported while speaking,
        // or heard at the end) the decode is spared.
        const double reach = LocalGainLimit * (std::abs(weights.feature[6]) + std::abs(weights.feature[7]) * frames / 10.0) +
                             NearMissLeadLimit * std::abs(weights.feature[9]);
        const double line = interim ? weights.earlyMargin : 0.0;
        const bool decisive = checkAll || (confidence - reach <= line && confidence + reach > line);
        if (local && decisive && (judgement.settled || !interim)) {
            const LocalScores scores = ScoreAround(grammar, at, *local);
            judgement.features[6] = LocalGain(scores.with, scores.without, word.Frames());
            judgement.features[7] = judgement.features[6] * frames / 10.0;
            localPart[i] = weights.feature[6] * judgement.features[6] + weights.feature[7] * judgement.features[7];
            confidence += localPart[i];
            if (checkAll || weights.feature[9] != 0.0) {
                judgement.features[9] = NearMissLeadPerFrame(grammar, at, *local);
                confidence += weights.feature[9] * judgement.features[9];
            }
        }
        judgement.confidence = confidence;
    }
    if (!local || interim || weights.besideWrongMost <= 0) return judgements;
    const auto wrong = static_cast<int>(std::count_if(judgements.begin(), judgements.end(),
                                                      [](const PositionJudgement& j) { return !j.Heard(); }));
    if (wrong > weights.besideWrongMost) return judgements;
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
        const double frames = std::max(1, word.Frames());
        const LocalScores scores = ScoreAround(grammar, at, *local, !leftWrong, !rightWrong);
        const double gain = LocalGain(scores.with, scores.without, word.Frames());
        const double part = weights.feature[6] * gain + weights.feature[7] * gain * frames / 10.0;
        judgement.features[6] = gain;
        judgement.features[7] = gain * frames / 10.0;
        judgement.confidence += part - localPart[i] - weights.besideWrongMargin;
        // Garbage after it is the wrong word's doing too: spilling over from
        // the word after it, or the boundaries that the word before it
        // pulled.
        if (judgement.features[4] > 0.0) {
            judgement.features[4] = 0.0;
            judgement.confidence -= weights.feature[4];
        }
    }
    return judgements;
}

}  // namespace Vell::Recognizer
