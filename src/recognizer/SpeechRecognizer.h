#pragma once
// Our speech plug-in: listens to an audio input and judges the learner's words
// against the sentence of the listening period, reporting word by word by
// position. The sentence's grammar search proposes where each expected word
// was said; a phone loop over the same audio, and the frames around the word
// decoded again with and without it, check each proposed word
// (WordConfidence.h, LocalEvidence.h). While audio arrives (Pump) a word is reported correct
// once it has been matched stably, with a confidence margin, in successive
// interim hypotheses; StopListening reports every remaining verdict from the
// final hypothesis. Alongside, the aligned transcript (HeardTranscript.h)
// goes out whenever it changes. Typed answers (Say) are
// judged with the same alignment, so a recogniser without an audio input is
// the "typed judgement" plug-in.
//
// Lives on one worker thread (see ISpeechPlugin); reports are made on it.
// Failures (no model, no microphone, a sentence without words) are logged and
// leave the period without the reports it cannot make; nothing throws.
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/media/capture/AudioInput.h"
#include "recognizer/HeardTranscript.h"
#include "recognizer/LocalEvidence.h"
#include "recognizer/RecognitionReports.h"
#include "recognizer/SentenceDecoder.h"
#include "recognizer/SpeechPlugin.h"
#include "recognizer/WordConfidence.h"
#include "recognizer/WordVerdicts.h"

namespace Vell::Recognizer {

struct RecognizerSettings {
    DecoderSettings decoder;
    // Check each matched word against the phone loop (a second decoder) and
    // by decoding the frames around it again (a third).
    bool confidenceCheck = true;
    ConfidenceWeights confidence = ConfidenceWeights::Fitted();
    // Decode the frames around every matched word again, even where that
    // cannot change its verdict (to collect evidence for fitting).
    bool checkEveryWord = false;
    // Also run the sentence language model (a third decoder) and accept only
    // words it agrees with, in the sense of `agreement`.
    bool requireAgreement = false;
    Agreement agreement = Agreement::All;
    // Interim hypotheses that must agree before a word is reported early.
    int stablePartials = 3;
    // A word whose near miss (offered by the grammar) comes within this
    // many nats of it over the frames around it, decoded again with each in
    // its place, is not reported while the learner speaks: at the release
    // the near miss may still win. Nor is a word with near misses that
    // garbage follows yet (an added vowel still being said). Needs the
    // confidence check.
    bool holdCloseNearMisses = true;
    double nearMissHoldLead = 10.0;
    // Audio between two interim hypotheses (100 ms).
    std::size_t partialEverySamples = 1600;
    // Speaker adaptation: over the first `warpChoicePeriods` listening
    // periods of a session the grammar search also runs with each of these
    // front-end warps (DecoderSettings::warp); the warp whose grammar paths
    // scored best over them, the plain one included, is kept for the rest of
    // the session. The periods before the choice are judged unwarped. Empty:
    // never warped.
    std::vector<double> speakerWarps = {};
    int warpChoicePeriods = 2;
};

// Timing of the last listening period, for tools and benchmarks.
struct PeriodFigures {
    double audioSeconds = 0.0;   // audio decoded
    double decodeSeconds = 0.0;  // time spent decoding it
    double stopSeconds = 0.0;    // from StopListening to its last report
    std::vector<std::string> finalHeard;  // by the grammar search
    int finalFillerFrames = 0;            // the same search's noise fillers
    std::vector<PositionJudgement> finalJudgements;  // per expected word
    std::vector<std::string> finalConfusions;  // per expected word: the near miss heard instead, if any
    int sequenceDecodes = 0;  // stretches decoded again for the confidence check
    double sequenceSeconds = 0.0;  // the part of decodeSeconds they took
    double warp = 1.0;  // the front-end warp the period was judged with
};

// Per expected position judged wrong (`heard` false), the confusion of the
// near miss the grammar search heard in its place (each segment used once,
// in order), or empty.
std::vector<std::string> NearMissesHeard(const std::vector<std::string>& expected, const Heard& grammar,
                                         const std::vector<bool>& heard);

class SpeechRecognizer : public ISpeechPlugin {
public:
    // `input` may be null: typed judgement only, no model is loaded.
    // `input` and `reports` must outlive the recogniser.
    SpeechRecognizer(RecognizerSettings settings, Engine::Media::IAudioInput* input, IRecognitionReports& reports);
    ~SpeechRecognizer() override;

    void StartListening(const std::optional<std::string>& context) override;
    void StopListening() override;
    void Shutdown() override;
    void Say(const std::string& text) override;
    void Pump() override;
    bool Listening() const override { return _listening; }

    // False when audio is expected but the model could not be loaded.
    bool CanHear() const { return _grammar != nullptr; }
    const PeriodFigures& LastPeriod() const { return _figures; }

private:
    struct Hypotheses {
        Heard grammar, phones, model;
    };

    void Abandon();
    std::vector<SentenceDecoder*> Decoders() const;
    // Reads and decodes up to maxSamples available samples; returns how many.
    std::size_t Decode(std::size_t maxSamples, bool interim);
    // Before the decoders are warm: decodes the period so far again with the
    // mean of its own cepstra (its lead-in and first words), so that words
    // can be reported while the learner speaks. Once per period.
    void WarmUp();
    Hypotheses Interim();
    Hypotheses Finish();
    std::vector<PositionJudgement> JudgeHeard(const Hypotheses& hypotheses, bool interim);
    // Whether a word about to be reported while speaking has a near miss
    // close enough to take its place at the release.
    bool NearMissClose(const Heard& grammar, const PositionJudgement& judgement);
    void Send(const std::vector<WordVerdict>& verdicts);
    // Sends the aligned transcript when it changed; while speaking, the
    // positions `interimHeard` are heard too.
    void SendTranscript(bool final, const std::vector<bool>& interimHeard = {});
    void Judge(const std::string& text);
    // After a period heard while the warp is still being chosen: adds each
    // warp's path score, and once enough periods were heard keeps the best.
    void ChooseWarp(double plainScore);

    RecognizerSettings _settings;
    Engine::Media::IAudioInput* _input;
    IRecognitionReports& _reports;
    std::unique_ptr<SentenceDecoder> _grammar;
    std::unique_ptr<SentenceDecoder> _phones;  // with the confidence check
    std::unique_ptr<SentenceDecoder> _sequences;  // the same
    std::unique_ptr<SentenceDecoder> _model;   // with the language model agreement
    // While the warp is chosen: a grammar search per candidate warp, fed
    // the same audio as _grammar, and each one's summed path scores (the
    // plain search's last).
    std::vector<std::unique_ptr<SentenceDecoder>> _warped;
    std::vector<double> _warpScores;
    int _warpPeriods = 0;
    double _warp = 1.0;

    bool _listening = false;
    bool _hearing = false;  // audio is being decoded this period
    std::optional<WordVerdicts> _verdicts;
    std::deque<std::string> _typedForNextPeriod;
    std::size_t _samplesSincePartial = 0;
    std::string _lastTranscript;
    std::vector<TranscriptPosition> _positions;  // as reported this period
    PeriodFigures _figures;
    std::vector<int16_t> _buffer;
    // The period's audio (up to five minutes), decoded again in pieces
    // for the confidence check. Until the decoders have heard about a second
    // of speech their channel normalisation still has its initial values;
    // the first periods are decoded again at the stop, with the mean of
    // their own cepstra.
    std::vector<int16_t> _periodAudio;
    std::optional<PeriodSequenceScorer> _scorer;
    double _heardSeconds = 0.0;
    bool _warmedUp = false;  // this period
};

}  // namespace Vell::Recognizer
