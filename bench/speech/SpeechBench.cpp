// vell-bench-speech: how well and how fast the recogniser judges spoken lines.
//
// The sets are made at run time (BenchSets.h): business sentences said right,
// with one word substituted, with one word omitted, replaced by a wholly
// different sentence, and with near-miss substitutions, in espeak-ng and
// Festival voices and in several recording conditions. Every utterance is
// streamed to the recogniser in 100 ms pieces as a microphone would deliver
// it; the same audio can also go through a general language model with the
// same word alignment (the baseline). Decoder settings and weights are tuned
// on the tuning sets only (BenchSets.h: IsTuning); each set's figures are
// printed, and the held-out sets' together.
//
// Contents: HearLearner (one learner's utterances through the recogniser and
// the baseline); Loss (why a said word was judged wrong); Figures and
// PrintSummary; main (options, features file,
// figures).
//
// Figures (last lines), for the held-out sets together (heldout_*), the
// lead-in set (leadin_*) and the tuning sets together (tune_*): said_correct_pct (said words judged correct),
// substituted_accepted_pct (the one substituted or omitted word of a line
// otherwise said right, judged correct), different_line_accepted_pct (words
// of the line listened for judged correct when another line was said),
// unsaid_accepted_pct (both together), stop_to_last_report_ms (95th
// percentile), rtf (decoding time / audio time), baseline_wrong_ratio (the
// baseline's wrong verdicts / ours); neighbour_said_correct_pct (held out:
// said words next to a substituted word, judged correct);
// near_miss_rejected_pct (near-miss words judged wrong);
// near_miss_hint_right_pct (of those, the ones whose confusion was named
// right).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "BenchSets.h"
#include "SyntheticSpeech.h"
#include "engine/log/Log.h"
#include "engine/media/capture/QueuedAudioInput.h"
#include "recognizer/SpeechRecognizer.h"
#include "recognizer/WordAlignment.h"
#include "engine/text/LineWords.h"

namespace {

using namespace Vell::Recognizer;
namespace Text = Vell::Engine::Text;
using Vell::Bench::Kind;
using Vell::Bench::Learner;
using Vell::Bench::Utterance;

// Gathers the reports of one utterance. A position's verdict can rise from wrong to correct but
// not fall back, so a word reported correct while speaking keeps that verdict whatever the release
// reports later.
struct Collected : IRecognitionReports {
    std::map<int, bool> verdicts;
    std::set<int> earlyAt;  // reported correct while speaking
    int early = 0;
    bool stopping = false;
    void CorrectWordIndex(int index) override {
        // The lookup inserts false for a position not reported before, so the test reads "not yet
        // correct". A second correct report of the same position is therefore not counted as early
        // again.
        if (!verdicts[index] && !stopping) {
            ++early;
            earlyAt.insert(index);
        }
        verdicts[index] = true;
    }
    // try_emplace leaves an existing entry alone. Correct(2) followed by InCorrect(2) ends as
    // true, and so does the reverse order, because CorrectWordIndex overwrites.
    void InCorrectWordIndex(int index) override { verdicts.try_emplace(index, false); }
    void RealtimeSpeechResult(const std::string&) override {}
};

// The results for one utterance, at the same index as the utterance in the set. It starts out
// empty with ok false, and stays so when the learner is filtered out, the audio could not be made
// or the recogniser cannot hear; main leaves such entries out of the figures.
struct Outcome {
    std::vector<bool> ours, baseline;
    double audioSeconds = 0, decodeSeconds = 0, stopMs = 0;
    int early = 0, sequenceDecodes = 0;
    double sequenceSeconds = 0;
    bool ok = false;
    std::string baselineHeard;
    std::vector<PositionJudgement> judgements;
    std::vector<std::string> confusions;
    int fillerFrames = 0;
    std::set<int> earlyAt;
};

// Why a said word was judged wrong: next to the substituted word (its
// boundary pulled by the mistake), heard as one of its near misses, not in
// the grammar search's hypothesis while silence or noise fillers took more than the lead-in and the pause
// after the line, not in it otherwise, or in it but rejected by the
// confidence check.
enum class Loss { Boundary, NearMiss, Fillers, Missing, Confidence };
// Indexed by the numeric value of Loss in PrintSummary, so the order here must follow the enum,
// and a new reason needs a name at the same place.
constexpr const char* LossNames[] = {"boundary", "near-miss", "fillers", "missing", "confidence"};
// Filler frames (0.8 s) beyond which a missing word counts as lost to them.
constexpr int FillerLossFrames = 80;

// Meant for positions that were said but judged wrong. The tests run from the most specific cause
// to the least and the first that fits wins: with wrongAt 3, positions 2 and 4 are Boundary even
// if a confusion was heard there too.
Loss LossOf(const Utterance& utterance, const Outcome& outcome, std::size_t at) {
    // The check for wrongAt >= 0 matters: with the -1 of a line without a wrong word, wrongAt + 1
    // would be 0 and each lost first word would be put down to a boundary.
    if (utterance.wrongAt >= 0 && (static_cast<int>(at) == utterance.wrongAt - 1 || static_cast<int>(at) == utterance.wrongAt + 1)) {
        return Loss::Boundary;
    }
    if (at < outcome.confusions.size() && !outcome.confusions[at].empty()) return Loss::NearMiss;
    // The search did match the word here, so what turned the verdict must have come after the
    // search.
    if (at < outcome.judgements.size() && outcome.judgements[at].matched) return Loss::Confidence;
    return outcome.fillerFrames >= FillerLossFrames ? Loss::Fillers : Loss::Missing;
}

// Counts verdicts against the truth, with said and unsaid words apart. Positions with truth -1 go
// into neither, so the two judged counts can add up to less than the line's length.
struct Tally {
    int saidJudged = 0, saidCorrect = 0, unsaidJudged = 0, unsaidCorrect = 0;
    // The verdict vector must be at least as long as truth, since it is read at the same index
    // without a check; HearLearner sizes both of its verdict vectors from truth.
    void Add(const std::vector<int>& truth, const std::vector<bool>& verdict) {
        for (std::size_t i = 0; i < truth.size(); ++i) {
            if (truth[i] == 1) { ++saidJudged; saidCorrect += verdict[i]; }
            if (truth[i] == 0) { ++unsaidJudged; unsaidCorrect += verdict[i]; }
        }
    }
    // Adds both kinds of mistake: with 10 words said and 8 judged correct, and 2 unsaid of which 1
    // was accepted, the result is 2 + 1 = 3.
    int Wrong() const { return (saidJudged - saidCorrect) + unsaidCorrect; }
};

// An empty group gives 0.0 instead of a division by zero, so a printed 0.0 % can also mean that
// there was nothing to judge.
double Pct(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

// Decodes one learner's utterances in order with a recogniser of its own
// (and, when asked, the baseline decoder), filling their outcomes.
void HearLearner(const std::vector<Utterance>& set, std::size_t learner, const RecognizerSettings& settings,
                 const std::optional<DecoderSettings>& reference, bool verbose, std::vector<Outcome>& outcomes,
                 std::mutex& printing) {
    // Declared before the recogniser, which is given its address, so that it is destroyed after
    // it. The same holds for the report forwarder below.
    Vell::Engine::Media::QueuedAudioInput input;
    const Learner& who = Vell::Bench::Learners()[learner];
    // Made once and reused for all of the learner's utterances, so one learner keeps the same
    // background noise throughout.
    const std::vector<int16_t> noise = Vell::Bench::NoiseBed(who.condition);
    Collected* current = nullptr;
    // The recogniser takes its report sink once, at construction, while each utterance needs a
    // fresh Collected. This forwarder goes through a pointer to the `current` variable, so setting
    // `current` is enough to redirect the reports.
    struct Forward : IRecognitionReports {
        Collected** target = nullptr;
        void CorrectWordIndex(int i) override { (*target)->CorrectWordIndex(i); }
        void InCorrectWordIndex(int i) override { (*target)->InCorrectWordIndex(i); }
        void RealtimeSpeechResult(const std::string& t) override { (*target)->RealtimeSpeechResult(t); }
    } forward;
    forward.target = &current;
    SpeechRecognizer recognizer(settings, &input, forward);
    std::unique_ptr<SentenceDecoder> baseline = reference ? SentenceDecoder::Create(*reference) : nullptr;
    for (std::size_t u = 0; u < set.size(); ++u) {
        const Utterance& utterance = set[u];
        // Walking the whole set and skipping other learners keeps the utterances in set order. The
        // order counts because one recogniser hears them all and can carry what it learned, such
        // as the chosen warp, from one to the next.
        if (utterance.learner != learner) continue;
        Outcome& outcome = outcomes[u];
        std::vector<int16_t> audio = Vell::Bench::MakeAudio(utterance, who, noise);
        // Leaving here keeps the outcome's ok at false, so a failed synthesis is left out of the
        // figures and not counted as wrong verdicts.
        if (audio.empty() || !recognizer.CanHear()) continue;
        // At 1600 samples per 100 ms this is 200 ms of digital silence. The baseline gets it as
        // well, because it is handed the same vector.
        audio.insert(audio.end(), 3200, 0);  // the button is released a moment later
        Collected reports;
        // Must be set before StartListening, since every report is passed on through this pointer.
        current = &reports;
        recognizer.StartListening(utterance.sentence);
        // The last piece may be short: 41000 samples and the 3200 of silence make 27 pieces of
        // 1600 and one of 1000. Pumping after each piece, and not once at the end, lets the
        // recogniser work on the line while it is still being spoken, which is what the early
        // reports measure.
        for (std::size_t at = 0; at < audio.size(); at += 1600) {
            const std::size_t end = std::min(audio.size(), at + 1600);
            input.Enqueue(std::vector<int16_t>(audio.begin() + static_cast<std::ptrdiff_t>(at),
                                               audio.begin() + static_cast<std::ptrdiff_t>(end)));
            recognizer.Pump();
        }
        // Has to come before StopListening: the reports made by the release would otherwise be
        // counted as made while speaking.
        reports.stopping = true;
        recognizer.StopListening();
        // This refers to the recogniser's own record of the period just ended, so the fields are
        // copied into the outcome here, before the next period starts and before the recogniser
        // goes away with this function.
        const PeriodFigures& figures = recognizer.LastPeriod();
        const std::size_t n = utterance.truth.size();
        // A position without any report keeps false and so counts as judged wrong. Reported
        // indexes outside the line are dropped by the range check below.
        outcome.ours.assign(n, false);
        for (auto [index, correct] : reports.verdicts) {
            if (index >= 0 && static_cast<std::size_t>(index) < n) outcome.ours[static_cast<std::size_t>(index)] = correct;
        }
        outcome.audioSeconds = figures.audioSeconds;
        outcome.decodeSeconds = figures.decodeSeconds;
        outcome.stopMs = figures.stopSeconds * 1000.0;
        outcome.early = reports.early;
        outcome.earlyAt = reports.earlyAt;
        outcome.sequenceDecodes = figures.sequenceDecodes;
        outcome.sequenceSeconds = figures.sequenceSeconds;
        outcome.judgements = figures.finalJudgements;
        outcome.confusions = figures.finalConfusions;
        outcome.fillerFrames = figures.finalFillerFrames;
        outcome.baseline.assign(n, false);
        // The baseline gets the whole audio at once and its words are aligned with the expected
        // ones; a position is correct when the alignment matched it. If preparing or starting
        // fails, its verdicts all stay false.
        if (baseline && baseline->Prepare(Text::ExpectedWords(utterance.sentence)) && baseline->Begin()) {
            baseline->Process(audio);
            const std::vector<std::string> heard = baseline->Finish().Words();
            outcome.baselineHeard = TranscriptText(heard);
            const WordAlignment alignment = AlignWords(Text::ExpectedWords(utterance.sentence), heard);
            for (std::size_t i = 0; i < n; ++i) outcome.baseline[i] = alignment.Matched(i);
        }
        outcome.ok = true;
        if (verbose) {
            std::string line = "[" + utterance.set + " " + who.voice.name + "] " + utterance.said + " |";
            for (std::size_t i = 0; i < n; ++i) {
                // A position with unclear truth is shown as right whatever the verdict. In the
                // printed line "+" is judged correct, "-" judged wrong, and "!" marks a verdict
                // that goes against the truth: an unsaid word that was accepted appears as "+!".
                const bool right = utterance.truth[i] < 0 || (utterance.truth[i] == 1) == outcome.ours[i];
                line += std::string(" ") + (outcome.ours[i] ? "+" : "-") + (right ? "" : "!");
            }
            if (!reports.earlyAt.empty()) {
                line += " | early";
                for (int at : reports.earlyAt) line += " " + std::to_string(at);
            }
            line += " | heard: " + TranscriptText(figures.finalHeard);
            if (figures.warp != 1.0) line += " | warp " + std::to_string(figures.warp);
            if (figures.finalFillerFrames > 0) line += " | filler frames " + std::to_string(figures.finalFillerFrames);
            if (utterance.kind == Kind::NearMiss) {
                const auto at = static_cast<std::size_t>(utterance.wrongAt);
                line += " | confusion " + utterance.confusion + " heard " +
                        (at < outcome.confusions.size() ? outcome.confusions[at] : std::string());
            }
            if (baseline) {
                line += " | baseline:";
                for (std::size_t i = 0; i < n; ++i) {
                    const bool right = utterance.truth[i] < 0 || (utterance.truth[i] == 1) == outcome.baseline[i];
                    line += std::string(" ") + (outcome.baseline[i] ? "+" : "-") + (right ? "" : "!");
                }
                line += " | " + outcome.baselineHeard;
            }
            // The line is built in full before the lock is taken and printed with one call, so the
            // threads hold each other up only briefly and their lines do not mix.
            std::lock_guard lock(printing);
            std::printf("%s\n", line.c_str());
        }
    }
}

// Running totals over a group of utterances. Sums are kept instead of percentages, so the rates
// are worked out only when asked for, and long lines weigh more than short ones. main adds one
// utterance to several of these: its set, the grand total, and one of tuning, held out or near
// miss.
struct Figures {
    Tally ours, base;
    std::map<Kind, Tally> byKind;
    double audio = 0, decode = 0, sequence = 0;
    int early = 0, correctReports = 0, used = 0, sequenceDecodes = 0, words = 0;
    int neighbours = 0, neighboursCorrect = 0;
    int nearMissRejected = 0, hintsRight = 0;
    // Words reported correct while speaking that the release would have
    // judged wrong: near misses, other unsaid words, said words.
    int nearMissEarlyOverruled = 0, unsaidEarlyOverruled = 0, saidEarlyOverruled = 0;
    std::map<Loss, int> losses;
    std::vector<double> stops;

    // Expects an outcome with ok set, whose verdict vectors have the length of truth; the default
    // empty ones would be read past their end.
    void Add(const Utterance& utterance, const Outcome& outcome) {
        ++used;
        ours.Add(utterance.truth, outcome.ours);
        if (utterance.kind == Kind::NearMiss) {
            // Relies on near-miss utterances having wrongAt set to a position within the line,
            // because ours is indexed with it below.
            const auto at = static_cast<std::size_t>(utterance.wrongAt);
            // What the release would have said by itself: the word was heard and no confusion was
            // found in its place. The verdict in ours can still be correct when this is false,
            // because an early correct report is not taken back.
            const bool finalHeard = at < outcome.judgements.size() && outcome.judgements[at].Heard() &&
                                    (at >= outcome.confusions.size() || outcome.confusions[at].empty());
            if (outcome.ours[at] && outcome.earlyAt.contains(utterance.wrongAt) && !finalHeard) ++nearMissEarlyOverruled;
            if (!outcome.ours[at]) {
                ++nearMissRejected;
                // Counted only among rejected near misses, so that the hint percentage, which
                // divides by nearMissRejected, cannot exceed 100.
                hintsRight += at < outcome.confusions.size() && outcome.confusions[at] == utterance.confusion;
            }
        }
        if (utterance.wrongAt >= 0) {
            // A wrong word at either end of the line has one neighbour: with wrongAt 0, position
            // -1 is skipped and only 1 is looked at. Neighbours that were themselves unsaid or
            // unclear do not count.
            for (int at : {utterance.wrongAt - 1, utterance.wrongAt + 1}) {
                if (at < 0 || at >= static_cast<int>(utterance.truth.size()) || utterance.truth[static_cast<std::size_t>(at)] != 1) continue;
                ++neighbours;
                neighboursCorrect += outcome.ours[static_cast<std::size_t>(at)];
            }
        }
        byKind[utterance.kind].Add(utterance.truth, outcome.ours);
        for (std::size_t i = 0; i < utterance.truth.size(); ++i) {
            // An early report that the final judgement does not back. Unsaid words of near-miss
            // lines are passed over below, as the near miss itself has its own count above, but
            // the said words of those lines are included.
            const bool overruled = outcome.earlyAt.contains(static_cast<int>(i)) &&
                                   !(i < outcome.judgements.size() && outcome.judgements[i].Heard());
            if (!overruled || utterance.truth[i] < 0) continue;
            if (utterance.truth[i] == 1) {
                ++saidEarlyOverruled;
            } else if (utterance.kind != Kind::NearMiss) {
                ++unsaidEarlyOverruled;
            }
        }
        for (std::size_t i = 0; i < utterance.truth.size(); ++i) {
            // Each lost word gets exactly one reason, so the losses of a group add up to
            // saidJudged - saidCorrect.
            if (utterance.truth[i] == 1 && !outcome.ours[i]) ++losses[LossOf(utterance, outcome, i)];
        }
        base.Add(utterance.truth, outcome.baseline);
        audio += outcome.audioSeconds;
        decode += outcome.decodeSeconds;
        stops.push_back(outcome.stopMs);
        early += outcome.early;
        sequenceDecodes += outcome.sequenceDecodes;
        sequence += outcome.sequenceSeconds;
        words += static_cast<int>(utterance.truth.size());
        // Counts final correct verdicts at all positions, deserved or not. It is the denominator
        // of early_reports_pct.
        correctReports += static_cast<int>(std::count(outcome.ours.begin(), outcome.ours.end(), true));
    }
    // Unsaid words of the lines with one word substituted or omitted.
    double SubstitutedAcceptedPct() const {
        // The counts are pooled before dividing, not the percentages averaged: 2 of 10 substituted
        // and 0 of 30 omitted give 2 of 40, or 5 %, where an average of the two rates would give
        // 10 %. Tally's Wrong is not used, so only the unsaid fields are filled.
        Tally both;
        for (Kind kind : {Kind::Substituted, Kind::Omitted}) {
            if (auto it = byKind.find(kind); it != byKind.end()) {
                both.unsaidJudged += it->second.unsaidJudged;
                both.unsaidCorrect += it->second.unsaidCorrect;
            }
        }
        return Pct(both.unsaidCorrect, both.unsaidJudged);
    }
    double NearMissRejectedPct() const {
        auto it = byKind.find(Kind::NearMiss);
        return it == byKind.end() ? 0.0 : Pct(it->second.unsaidJudged - it->second.unsaidCorrect, it->second.unsaidJudged);
    }
    double DifferentLineAcceptedPct() const {
        auto it = byKind.find(Kind::Different);
        return it == byKind.end() ? 0.0 : Pct(it->second.unsaidCorrect, it->second.unsaidJudged);
    }
    // Works on a sorted copy so that the stops stay in the order they were added. The index is
    // rounded down: of 50 values it takes index 47, the 48th smallest, and of 10 values index 9,
    // the largest, so small groups report their worst case.
    double StopP95() const {
        if (stops.empty()) return 0.0;
        std::vector<double> sorted = stops;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(0.95 * static_cast<double>(sorted.size())))];
    }
    // Total decoding time over total audio time, so below 1 means faster than real time. Time
    // spent stopping and the baseline's run are not added here.
    double Rtf() const { return audio > 0 ? decode / audio : 0.0; }
    // The divisor is at least 1, so a run without mistakes of ours gives the baseline's plain
    // count: 12 against 0 prints as 12.
    double BaselineRatio() const { return static_cast<double>(base.Wrong()) / std::max(1, ours.Wrong()); }
};

// Takes the figures as non-const because the map lookups by kind and by loss insert an empty entry
// where the group had none; such a kind is then printed as 0.0 %.
void PrintSummary(const char* name, Figures& f, bool baseline) {
    std::printf("%s: utterances %d, said words %d, unsaid words %d\n", name, f.used, f.ours.saidJudged, f.ours.unsaidJudged);
    std::printf("  right lines: %.1f %% said words judged correct\n",
                Pct(f.byKind[Kind::Right].saidCorrect, f.byKind[Kind::Right].saidJudged));
    std::printf("  substituted: %.1f %% accepted; omitted: %.1f %% accepted; different line: %.1f %% accepted; "
                "near miss: %.1f %% rejected; neighbours of a wrong word: %.1f %% judged correct\n",
                Pct(f.byKind[Kind::Substituted].unsaidCorrect, f.byKind[Kind::Substituted].unsaidJudged),
                Pct(f.byKind[Kind::Omitted].unsaidCorrect, f.byKind[Kind::Omitted].unsaidJudged),
                Pct(f.byKind[Kind::Different].unsaidCorrect, f.byKind[Kind::Different].unsaidJudged),
                f.NearMissRejectedPct(), Pct(f.neighboursCorrect, f.neighbours));
    std::printf("  said correct %.1f %%, substituted or omitted accepted %.1f %%, all unsaid accepted %.1f %%, rtf %.3f, "
                "stop p95 %.1f ms\n",
                Pct(f.ours.saidCorrect, f.ours.saidJudged), f.SubstitutedAcceptedPct(),
                Pct(f.ours.unsaidCorrect, f.ours.unsaidJudged), f.Rtf(), f.StopP95());
    std::printf("  reported while speaking, judged wrong at the release: near misses %d, other unsaid words %d, "
                "said words %d\n", f.nearMissEarlyOverruled, f.unsaidEarlyOverruled, f.saidEarlyOverruled);
    std::printf("  said words lost:");
    for (Loss loss : {Loss::Boundary, Loss::NearMiss, Loss::Fillers, Loss::Missing, Loss::Confidence}) {
        std::printf(" %s %d", LossNames[static_cast<int>(loss)], f.losses[loss]);
    }
    std::printf(" (of %d)\n", f.ours.saidJudged);
    std::printf("  wrong verdicts: ours %d, baseline %d\n", f.ours.Wrong(), f.base.Wrong());
    if (baseline) {
        std::printf("  baseline said correct %.1f %%, all unsaid accepted %.1f %%\n",
                    Pct(f.base.saidCorrect, f.base.saidJudged), Pct(f.base.unsaidCorrect, f.base.unsaidJudged));
    }
}

}  // namespace

// Runs in phases that depend on each other: parse and complete the settings, make the utterances,
// decode them on worker threads, then, after all have been joined, write the features and print
// the figures. Returns 2 for a malformed NAME=VALUE option, and 1 when the features file cannot be
// opened or nothing was decoded.
int main(int argc, char** argv) {
    CLI::App app{"Judging accuracy and speed of the recogniser on synthetic voices"};
    RecognizerSettings settings;
    std::size_t threads = 2;
    bool baseline = false, verbose = false;
    std::vector<std::string> sets, voices;
    std::vector<std::string> options;
    app.add_option("--threads", threads, "voices decoded in parallel (one recogniser each)");
    app.add_option("--set", sets, "sets to run (tune, tune-noise, tune-reverb, tune-tempo, tune-pitch, tune-lead-in, espeak-new-lines, "
                                  "espeak-voices, festival, speed-pitch, reverb, noise-20db, noise-10db, lead-in, near-miss-tune, "
                                  "near-miss); all when none");
    app.add_option("--voice", voices, "only the learners of these voices (en-us+Andy, kal_diphone, ...); all when none");
    // This and the options after it that name a settings field write straight into it, so an
    // option that is not given leaves the default from RecognizerSettings in force.
    app.add_option("--skip", settings.decoder.skipPenalty, "penalty for skipping a word (nats)");
    app.add_option("--enter", settings.decoder.garbageEntryPenalty, "penalty for entering garbage (nats)");
    app.add_option("--phone", settings.decoder.garbagePhonePenalty, "penalty per garbage phone (nats)");
    app.add_option("--inner-silence", settings.decoder.innerSilencePenalty, "penalty for a pause between words (nats)");
    app.add_option("--noise-floor", settings.decoder.noiseFloor, "white noise added to the audio, +-this many sample units");
    app.add_option("--edge-silence", settings.decoder.edgeSilencePenalty, "penalty for silence before or after the line (nats)");
    app.add_option("--follow", settings.decoder.sentenceModel.followProbability, "sentence model: next-word probability");
    app.add_option("--backoff", settings.decoder.sentenceModel.backOff, "sentence model: back-off weight");
    app.add_option("--sentence-mass", settings.decoder.sentenceModel.sentenceMass, "sentence model: unigram mass of the sentence");
    app.add_option("--frequent", settings.decoder.frequentWords, "sentence model: frequent words");
    app.add_option("--stable", settings.stablePartials, "interim hypotheses before an early report");
    app.add_option("--warps", settings.speakerWarps, "front-end warps tried per learner (1 is the plain one)");
    app.add_option("--warp-periods", settings.warpChoicePeriods, "listening periods heard before the warp is chosen");
    app.add_option("--option", options, "decoder option NAME=VALUE");
    std::vector<std::string> grammarOptions, loopOptions, sequenceOptions;
    app.add_option("--grammar-option", grammarOptions, "grammar search option NAME=VALUE");
    app.add_option("--loop-option", loopOptions, "phone loop search option NAME=VALUE");
    app.add_option("--sequence-option", sequenceOptions, "word sequence search option NAME=VALUE");
    app.add_flag("--baseline", baseline, "also run the general-language-model baseline");
    // In CLI11 a leading "!" makes the flag store false, so this one and the other "--no-..."
    // flags written that way switch off the variable they are bound to.
    app.add_flag("!--no-baseline", baseline, "skip the baseline (the default)");
    app.add_flag("--verbose", verbose, "print every utterance's verdicts");
    std::string baselineKind = "general";
    app.add_option("--baseline-kind", baselineKind, "search of the comparison run: general, sentence-lm or grammar");
    bool agreement = false, veto = false, confidence = true;
    app.add_flag("--language-model", agreement, "also require the sentence language model to agree");
    app.add_flag("--veto", veto, "with --language-model: it only vetoes words it heard as different words");
    app.add_flag("!--no-confidence", confidence, "accept every word the grammar search matched");
    app.add_option("--confidence-bias", settings.confidence.bias, "bias of the word confidence (higher accepts more)");
    app.add_option("--early-margin", settings.confidence.earlyMargin, "extra confidence for reports while speaking");
    app.add_option("--beside-wrong-margin", settings.confidence.besideWrongMargin,
                   "extra confidence for a word decoded again without its wrong neighbour");
    app.add_option("--near-miss-outscored", settings.confidence.nearMissOutscoredLead,
                   "a near miss the word outscores by more than this per frame (nats) is judged as the word");
    // A callback, because the lead is an optional that has to be emptied: the option above can
    // only give it a number, and no number stands for "no limit".
    app.add_flag_callback("--no-near-miss-outscored", [&] { settings.confidence.nearMissOutscoredLead.reset(); },
                          "judge every heard near miss wrong, however close its word scored");
    app.add_flag("!--garbage-before-wrong-counts", settings.confidence.garbageBeforeWrongWord,
                 "garbage in the next word's place counts against a word");
    app.add_flag("!--no-british", settings.decoder.britishVariants, "no British forms of the expected words");
    app.add_option("--near-miss-penalty", settings.decoder.nearMissPenalty,
                   "grammar: penalty for a near miss whose confusion has none of its own (nats)");
    std::vector<std::string> confusionPenalties;
    app.add_option("--confusion-penalty", confusionPenalties,
                   "grammar: penalty for one confusion, CONFUSION=NATS (r>l=30)");
    app.add_option("--near-miss-hold", settings.nearMissHoldLead,
                   "no report while speaking for a word whose near miss comes within this many nats of it");
    app.add_flag("!--no-near-miss-hold", settings.holdCloseNearMisses, "report words while speaking whatever their near misses");
    app.add_flag("!--no-near-misses", settings.decoder.nearMisses, "no near misses of the expected words");
    app.add_option("--loop-penalty", settings.decoder.phoneLoopPenalty, "phone loop: penalty per phone (nats)");
    std::string featuresPath;
    app.add_option("--features", featuresPath, "write each word's confidence evidence to this file (for fitting)");
    // Returns from main on a parse error or --help. The bound variables hold their final values
    // only after this point, so everything derived from them comes below.
    CLI11_PARSE(app, argc, argv);
    // An option given again replaces the default of that name (the library
    // refuses a name given twice).
    auto setOption = [](std::vector<std::pair<std::string, std::string>>& list, const std::string& option) {
        // Only the first "=" separates, so the value may hold more of them: "a=b=c" gives the name
        // "a" and the value "b=c". A missing "=" or an empty name is refused, an empty value is
        // not.
        const auto eq = option.find('=');
        if (eq == std::string::npos || eq == 0) return false;
        const std::string name = option.substr(0, eq);
        std::erase_if(list, [&](const auto& existing) { return existing.first == name; });
        list.emplace_back(name, option.substr(eq + 1));
        return true;
    };
    for (const std::string& option : options) {
        if (!setOption(settings.decoder.options, option)) return 2;
        // A general option also removes the entries of that name from the three search-specific
        // lists, so none of them keeps a default that differs from it. The added "=" makes it a
        // match on the full name and not on a prefix. The search-specific options are handled
        // further down, after this loop, so a value given for one search survives.
        for (auto* list : {&settings.decoder.grammarOptions, &settings.decoder.phoneLoopOptions,
                           &settings.decoder.sequenceOptions}) {
            std::erase_if(*list, [&](const auto& existing) { return option.starts_with(existing.first + "="); });
        }
    }
    for (const std::string& given : confusionPenalties) {
        const auto eq = given.find('=');
        // Both the explicit throw and what std::stod throws for text that is no number or is out
        // of range land in the same catch. "r>l=30" sets the penalty of "r>l" to 30.
        try {
            if (eq == std::string::npos || eq == 0) throw std::invalid_argument(given);
            settings.decoder.confusionPenalties[given.substr(0, eq)] = std::stod(given.substr(eq + 1));
        } catch (const std::exception&) {
            std::cerr << "--confusion-penalty takes CONFUSION=NATS, not \"" << given << "\"\n";
            return 2;
        }
    }
    for (const std::string& option : grammarOptions) {
        if (!setOption(settings.decoder.grammarOptions, option)) return 2;
    }
    for (const std::string& option : loopOptions) {
        if (!setOption(settings.decoder.phoneLoopOptions, option)) return 2;
    }
    for (const std::string& option : sequenceOptions) {
        if (!setOption(settings.decoder.sequenceOptions, option)) return 2;
    }
    Vell::Engine::Log::SetStderrEnabled(verbose);
    settings.requireAgreement = agreement;
    // Fitting needs every word's evidence, not only where it was decisive.
    settings.checkEveryWord = !featuresPath.empty();
    settings.confidenceCheck = confidence;
    // Changes only how agreement is used; without --language-model requireAgreement remains false.
    if (veto) settings.agreement = Agreement::Veto;

    std::optional<DecoderSettings> reference;
    if (baseline) {
        // A copy taken after all options were applied, so the comparison run starts from the same
        // decoder settings and the changes below do not reach our recogniser. A kind other than
        // the two tested for means the general model.
        reference = settings.decoder;
        reference->search = baselineKind == "sentence-lm" ? SearchKind::SentenceLanguageModel
                            : baselineKind == "grammar"   ? SearchKind::SentenceGrammar
                                                          : SearchKind::GeneralLanguageModel;
        // The baseline keeps the library's second pass (fwdflat), which a
        // general model needs and our sentence searches do without.
        if (reference->search == SearchKind::GeneralLanguageModel) {
            // Dropping the entry, instead of setting it to another value, hands the choice back to
            // the library's default.
            std::erase_if(reference->options, [](const auto& option) { return option.first == "-fwdflat"; });
        }
    }

    const std::vector<Utterance> set = Vell::Bench::MakeSet(sets);
    const std::size_t learners = Vell::Bench::Learners().size();
    // Sized in full before the threads start and not resized afterwards. Each utterance belongs to
    // one learner and each learner to one thread, so no two threads write the same element and no
    // lock is needed for the results.
    std::vector<Outcome> outcomes(set.size());
    std::atomic<std::size_t> nextLearner{0};
    std::mutex printing;
    auto work = [&] {
        // The atomic increment hands each learner number to exactly one thread, and a thread ends
        // when the numbers run out. Which thread takes which learner does not affect the results'
        // places, as they are stored by utterance index.
        for (std::size_t v; (v = nextLearner++) < learners;) {
            const std::string& voice = Vell::Bench::Learners()[v].voice.name;
            // Compares whole voice names. One voice can belong to several learners in different
            // conditions, and all of them pass.
            if (!voices.empty() && std::find(voices.begin(), voices.end(), voice) == voices.end()) continue;
            HearLearner(set, v, settings, reference, verbose, outcomes, printing);
        }
    };
    std::vector<std::thread> pool;
    // At least one worker is started, so --threads 0 still decodes.
    for (std::size_t t = 0; t < std::max<std::size_t>(1, threads); ++t) pool.emplace_back(work);
    // Nothing may read the outcomes before this has finished.
    for (auto& thread : pool) thread.join();

    if (!featuresPath.empty()) {
        // One line per judged word: split, set, kind, voice, truth, matched,
        // utterance, word, then the features.
        std::FILE* out = std::fopen(featuresPath.c_str(), "w");
        if (!out) {
            std::fprintf(stderr, "vell-bench-speech: cannot write %s\n", featuresPath.c_str());
            return 1;
        }
        for (std::size_t u = 0; u < set.size(); ++u) {
            const Outcome& outcome = outcomes[u];
            // Utterances that were not decoded have no judgements and so write no lines. Unclear
            // words are written with truth -1, which a reader of the file has to sort out for
            // itself.
            for (std::size_t i = 0; i < outcome.judgements.size() && i < set[u].truth.size(); ++i) {
                const PositionJudgement& j = outcome.judgements[i];
                const std::vector<std::string> expected = Text::ExpectedWords(set[u].sentence);
                // The "?" stands in when there are fewer expected words than judgements, so that
                // the features still begin at the same column.
                std::fprintf(out, "%s %s %d %s %d %d %zu %s", Vell::Bench::IsTuning(set[u].set) ? "tune" : "held-out",
                             set[u].set.c_str(), static_cast<int>(set[u].kind), Vell::Bench::Learners()[set[u].learner].voice.name.c_str(), set[u].truth[i], j.matched ? 1 : 0, u,
                             i < expected.size() ? expected[i].c_str() : "?");
                for (double f : j.features) std::fprintf(out, " %.5f", f);
                std::fprintf(out, "\n");
            }
        }
        std::fclose(out);
    }

    // Held out together: every set but the tuning one, near misses apart.
    Figures all, tune, heldOut, nearMiss;
    std::map<std::string, Figures> bySet;
    // Remembers the sets in the order they first appear, as iterating over the map would give them
    // alphabetically.
    std::vector<std::string> order;
    for (std::size_t u = 0; u < set.size(); ++u) {
        if (!outcomes[u].ok) continue;
        const std::string& name = set[u].set;
        // Must be tested before the next line, whose lookup creates the entry.
        if (!bySet.count(name)) order.push_back(name);
        bySet[name].Add(set[u], outcomes[u]);
        all.Add(set[u], outcomes[u]);
        // The tuning test comes first, so a tuning set's near misses count under tune, and
        // nearMiss holds only held-out ones. Near misses are kept out of heldOut because they are
        // hard by design and would pull its rates.
        if (Vell::Bench::IsTuning(name)) {
            tune.Add(set[u], outcomes[u]);
        } else if (set[u].kind == Kind::NearMiss) {  // held-out near misses
            nearMiss.Add(set[u], outcomes[u]);
        } else {
            heldOut.Add(set[u], outcomes[u]);
        }
    }
    // Without this a run in which every synthesis failed would print a full set of zeros and still
    // report success.
    if (all.used == 0) {
        std::fprintf(stderr, "vell-bench-speech: no utterance could be synthesised or decoded\n");
        return 1;
    }
    for (const std::string& name : order) PrintSummary(name.c_str(), bySet[name], baseline);
    if (heldOut.used) PrintSummary("held-out sets together", heldOut, baseline);

    std::printf("early_reports_pct %.1f %%\n", Pct(all.early, all.correctReports));
    std::printf("sequence_decodes_per_word %.2f x\n", static_cast<double>(all.sequenceDecodes) / std::max(1, all.words));
    std::printf("sequence_rtf %.3f x\n", all.audio > 0 ? all.sequence / all.audio : 0.0);
    if (baseline) {
        std::printf("baseline_said_correct_pct %.1f %%\n", Pct(all.base.saidCorrect, all.base.saidJudged));
        std::printf("baseline_unsaid_accepted_pct %.1f %%\n", Pct(all.base.unsaidCorrect, all.base.unsaidJudged));
    }
    for (const std::string& name : order) {
        Figures& f = bySet[name];
        std::string key = name;
        // Makes the set's name usable in a figure's name: "noise-20db" prints as
        // set_noise_20db_said_correct_pct.
        std::replace(key.begin(), key.end(), '-', '_');
        std::printf("set_%s_said_correct_pct %.1f %%\n", key.c_str(), Pct(f.ours.saidCorrect, f.ours.saidJudged));
        // This rate counts only substituted and omitted lines; the near-miss set is judged by its
        // rejection rate further down.
        if (name != "near-miss") std::printf("set_%s_substituted_accepted_pct %.1f %%\n", key.c_str(), f.SubstitutedAcceptedPct());
    }
    // Asks with count first, since a plain lookup would add an empty set. The pointer is null when
    // the lead-in set was not run, and the loop below skips it.
    Figures* leadIn = bySet.count("lead-in") ? &bySet["lead-in"] : nullptr;
    for (auto [name, f] : {std::pair<const char*, Figures*>{"tune", &tune}, {"heldout", &heldOut}, {"leadin", leadIn}}) {
        if (!f || !f->used) continue;
        std::printf("%s_said_correct_pct %.1f %%\n", name, Pct(f->ours.saidCorrect, f->ours.saidJudged));
        std::printf("%s_substituted_accepted_pct %.1f %%\n", name, f->SubstitutedAcceptedPct());
        std::printf("%s_different_line_accepted_pct %.1f %%\n", name, f->DifferentLineAcceptedPct());
        std::printf("%s_rtf %.3f x\n", name, f->Rtf());
    }
    // Near-miss lines have neighbours of a wrong word too but are not part of heldOut, so the
    // counts of both groups are added before dividing.
    if (heldOut.used || nearMiss.used) {
        std::printf("neighbour_said_correct_pct %.1f %%\n",
                    Pct(heldOut.neighboursCorrect + nearMiss.neighboursCorrect, heldOut.neighbours + nearMiss.neighbours));
    }
    if (nearMiss.used) {
        std::printf("near_miss_rejected_pct %.1f %%\n", nearMiss.NearMissRejectedPct());
        std::printf("near_miss_hint_right_pct %.1f %%\n", Pct(nearMiss.hintsRight, nearMiss.nearMissRejected));
    }
    // From here on the figures come from `all`, the tuning and the held-out sets together, so they
    // depend on which sets were chosen; the heldout_ figures above are the ones free of tuning
    // lines.
    std::printf("said_correct_pct %.1f %%\n", Pct(all.ours.saidCorrect, all.ours.saidJudged));
    std::printf("substituted_accepted_pct %.1f %%\n", all.SubstitutedAcceptedPct());
    std::printf("different_line_accepted_pct %.1f %%\n", all.DifferentLineAcceptedPct());
    std::printf("unsaid_accepted_pct %.1f %%\n", Pct(all.ours.unsaidCorrect, all.ours.unsaidJudged));
    std::printf("stop_to_last_report_ms %.1f ms\n", all.StopP95());
    std::printf("rtf %.3f x\n", all.Rtf());
    // Printed only when the baseline ran: otherwise its verdicts are all false and the ratio would
    // merely reflect the number of said words.
    if (baseline) std::printf("baseline_wrong_ratio %.2f x\n", all.BaselineRatio());
    return 0;
}
