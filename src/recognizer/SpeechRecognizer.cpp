/*
 * Turns a period's audio or typed text into verdicts per word and a transcript. StartListening
 * resets the period's state and prepares the decoders. Pump then feeds them through Decode, which
 * judges interim hypotheses at intervals, and StopListening drains the input, finishes the
 * decoders and judges once more. Both routes pass through JudgeHeard, then WordVerdicts, then Send
 * and SendTranscript, which share the positions reported so far. The period's audio is kept beside
 * the decoders, because warming up, the stop and the confidence check decode it again.
 */
#include "recognizer/SpeechRecognizer.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "recognizer/WordAlignment.h"
#include "engine/text/LineWords.h"

namespace Vell::Recognizer {
namespace {

using Clock = std::chrono::steady_clock;
using Engine::Log;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The most samples one pass of Decode reads. Interim hypotheses are considered after a pass, so
// they cannot come more often than this.
constexpr std::size_t ChunkSamples = 1600;
// Compared with the audio heard in earlier periods, which grows at each stop. Until it reaches
// this, a period is decoded again from its start.
constexpr double WarmAfterSeconds = 1.0;
// Audio of a period, before the decoders are warm, after which they start
// again from its beginning with the mean of its cepstra so far.
constexpr std::size_t WarmUpSamples = 16000 * 8 / 10;
// A period's audio kept for the confidence check; beyond it (a microphone
// left open) the words heard later cannot be checked and are judged wrong.
constexpr std::size_t MaxPeriodSamples = 16000 * 300;

}  // namespace

// Walks the expected words in order and gives each one not heard the first unused segment that
// names it. With "cat" expected twice and two near miss segments for it, the first goes to the
// first "cat" and the second to the other.
std::vector<std::string> NearMissesHeard(const std::vector<std::string>& expected, const Heard& grammar,
                                         const std::vector<bool>& heard) {
    std::vector<std::string> confusions(expected.size());
    std::vector<bool> used(grammar.segments.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Positions beyond the end of `heard` count as not heard.
        if (i < heard.size() && heard[i]) continue;
        for (std::size_t s = 0; s < grammar.segments.size(); ++s) {
            const HeardSegment& segment = grammar.segments[s];
            // A near miss is spelled with its confusion between tildes before the expected word:
            // "cap" heard for "cat" is "~cap~cat".
            if (used[s] || segment.confusion.empty() || segment.word != "~" + segment.confusion + "~" + expected[i]) continue;
            used[s] = true;
            confusions[i] = segment.confusion;
            break;
        }
    }
    return confusions;
}

SpeechRecognizer::SpeechRecognizer(RecognizerSettings settings, Engine::Media::IAudioInput* input,
                                   IRecognitionReports& reports)
    : _settings(std::move(settings)), _input(input), _reports(reports), _buffer(ChunkSamples) {
    // Without an input no decoder is made, and CanHear stays false.
    if (!_input) return;
    auto create = [&](SearchKind search) {
        DecoderSettings decoder = _settings.decoder;
        decoder.search = search;
        return SentenceDecoder::Create(decoder);
    };
    std::unique_ptr<SentenceDecoder> grammar = create(SearchKind::SentenceGrammar);
    std::unique_ptr<SentenceDecoder> phones, sequences, model;
    if (grammar && _settings.confidenceCheck) {
        phones = create(SearchKind::PhoneLoop);
        sequences = create(SearchKind::WordSequence);
    }
    if (grammar && _settings.requireAgreement) model = create(SearchKind::SentenceLanguageModel);
    // All or nothing: the decoders stay in locals until each one the settings ask for exists, so a
    // partial failure leaves the members null and typed judgement still works.
    if (!grammar || (_settings.confidenceCheck && (!phones || !sequences)) || (_settings.requireAgreement && !model)) {
        Log::Error("Recognizer: speech model unavailable; only typed answers will be judged");
        return;
    }
    _grammar = std::move(grammar);
    _phones = std::move(phones);
    _sequences = std::move(sequences);
    _model = std::move(model);
    if (_sequences) _scorer.emplace(*_sequences, _periodAudio);
    for (double warp : _settings.speakerWarps) {
        // The plain grammar search already covers a warp of 1.0.
        if (warp == 1.0) continue;
        DecoderSettings decoder = _settings.decoder;
        decoder.search = SearchKind::SentenceGrammar;
        decoder.warp = warp;
        std::unique_ptr<SentenceDecoder> warped = SentenceDecoder::Create(decoder);
        if (!warped) {
            Log::Warning("Recognizer: no speaker warp " + std::to_string(warp) + "; it is not tried");
            continue;
        }
        _warped.push_back(std::move(warped));
        _warpScores.push_back(0.0);
    }
    // One more slot, the last, for the plain search. Two warped searches make three scores, with
    // the plain one at index 2.
    if (!_warped.empty()) _warpScores.push_back(0.0);
}

SpeechRecognizer::~SpeechRecognizer() { Abandon(); }

// The searches fed with the live audio, grammar first. The word sequence decoder is left out
// because it works through the scorer on stretches of kept audio. The pointers hold only until
// ChooseWarp replaces the decoders.
std::vector<SentenceDecoder*> SpeechRecognizer::Decoders() const {
    std::vector<SentenceDecoder*> decoders;
    for (const auto* decoder : {&_grammar, &_phones, &_model}) {
        if (*decoder) decoders.push_back(decoder->get());
    }
    for (const auto& warped : _warped) decoders.push_back(warped.get());
    return decoders;
}

// Does nothing when no period runs, so the destructor can call it after Shutdown.
void SpeechRecognizer::Abandon() {
    if (!_listening) return;
    _listening = false;
    if (_input) {
        _input->Stop();
        // What was captured belongs to the abandoned period.
        while (_input->Read(_buffer) > 0) {}
    }
    for (SentenceDecoder* decoder : Decoders()) {
        // A decoder may not have begun if the period had no sentence or the input did not start.
        // The result is dropped.
        if (decoder->InUtterance()) decoder->Finish();
    }
    _hearing = false;
    _verdicts.reset();
}

void SpeechRecognizer::StartListening(const std::optional<std::string>& context) {
    if (_listening) {
        Log::Info("Recognizer: a new listening period replaces the running one");
        Abandon();
    }
    _listening = true;
    _figures = {};
    _lastTranscript.clear();
    _positions.clear();
    _samplesSincePartial = 0;
    _periodAudio.clear();
    _warmedUp = false;
    _verdicts.reset();
    if (!context) {
        Log::Warning("Recognizer: listening without a sentence; no words will be reported");
    } else if (std::vector<std::string> words = Engine::Text::ExpectedWords(*context); words.empty()) {
        Log::Warning("Recognizer: the sentence to listen for has no words; no words will be reported");
    } else {
        // One position per expected word, so a verdict's index is also an index here.
        _positions.assign(words.size(), {});
        _verdicts.emplace(std::move(words), _settings.stablePartials, _settings.agreement);
    }

    if (_input) {
        // The input runs even without a sentence, so that what is said in this
        // period is not heard in the next one.
        const bool capturing = _input->Start();
        // Three conditions: the input started, there is a sentence, and the models were loaded. If
        // one fails, audio is still read but thrown away.
        _hearing = capturing && _verdicts && CanHear();
        for (SentenceDecoder* decoder : Decoders()) {
            if (_hearing) _hearing = decoder->Prepare(_verdicts->Expected()) && decoder->Begin();
        }
        // Prepared but not begun here, since it takes no live audio.
        if (_hearing && _sequences) _hearing = _sequences->Prepare(_verdicts->Expected());
        // The scorer exists only if the models loaded, so the grammar decoder is not null here. It
        // starts from the same mean as the live search.
        if (_scorer) _scorer->Reset(_grammar->CepstralMean());
    }

    // Comes after the verdicts are set up, because Judge needs them. The queue is emptied even
    // when the period has no sentence, and the text is then ignored.
    while (!_typedForNextPeriod.empty()) {
        std::string text = std::move(_typedForNextPeriod.front());
        _typedForNextPeriod.pop_front();
        Judge(text);
    }
}

// Reads until the input has nothing more or maxSamples is reached, and returns the samples read,
// whether decoded or not. The stop passes `interim` as false, so its last audio goes straight to
// the final judgement.
std::size_t SpeechRecognizer::Decode(std::size_t maxSamples, bool interim) {
    const auto start = Clock::now();
    std::size_t done = 0;
    while (done < maxSamples) {
        const std::size_t want = std::min(_buffer.size(), maxSamples - done);
        const std::size_t got = _input->Read(std::span<int16_t>(_buffer.data(), want));
        if (got == 0) break;
        done += got;
        if (!_hearing) continue;
        for (SentenceDecoder* decoder : Decoders()) decoder->Process(std::span<const int16_t>(_buffer.data(), got));
        // Room left in the kept audio. With 4,799,000 of 4,800,000 samples stored and 1,600 read,
        // 1,000 are kept. The inner minimum stops the unsigned subtraction from wrapping.
        const std::size_t keep = std::min(got, MaxPeriodSamples - std::min(MaxPeriodSamples, _periodAudio.size()));
        _periodAudio.insert(_periodAudio.end(), _buffer.begin(), _buffer.begin() + static_cast<std::ptrdiff_t>(keep));
        _samplesSincePartial += got;
        // Must follow the append above: WarmUp replays the kept audio, and this chunk has to be in
        // it. With full chunks of 1,600 samples it happens at the eighth, at 12,800.
        if (!_warmedUp && _heardSeconds < WarmAfterSeconds && _periodAudio.size() >= WarmUpSamples) WarmUp();
        if (interim && _samplesSincePartial >= _settings.partialEverySamples) {
            _samplesSincePartial = 0;
            const Hypotheses hypotheses = Interim();
            const std::vector<PositionJudgement> judgements = JudgeHeard(hypotheses, true);
            std::vector<bool> early(judgements.size()), heard(judgements.size());
            for (std::size_t i = 0; i < judgements.size(); ++i) {
                const PositionJudgement& j = judgements[i];
                heard[i] = j.Heard();
                // Stricter than being heard: the word must also be settled and, with the check on,
                // beat the early margin. The transcript below uses the looser `heard`, so it can
                // show a word before its verdict goes out.
                early[i] = j.Heard() && j.settled && (!_settings.confidenceCheck || j.confidence > _settings.confidence.earlyMargin);
                // A word reported already needs no more checks.
                if (early[i] && _positions[i].state != TranscriptPosition::State::Heard) {
                    early[i] = !NearMissClose(hypotheses.grammar, j);
                }
            }
            SendTranscript(false, heard);
            Send(_verdicts->PartialJudged(early));
        }
    }
    // A period that is not heard adds nothing, so its figures stay at zero.
    if (_hearing) {
        _figures.audioSeconds += static_cast<double>(done) / Engine::Media::CaptureSampleRate;
        _figures.decodeSeconds += SecondsSince(start);
    }
    return done;
}

// Returning true only delays a word: it is left out of this interim round, and the final
// hypothesis decides at the stop.
bool SpeechRecognizer::NearMissClose(const Heard& grammar, const PositionJudgement& judgement) {
    // A negative segment means the judgement has no place in the grammar hypothesis to look
    // around.
    if (!_settings.holdCloseNearMisses || !_scorer || judgement.segment < 0) return false;
    const auto at = static_cast<std::size_t>(judgement.segment);
    if (at >= grammar.segments.size()) return false;
    // A near miss beside garbage judged as the word by its evidence.
    if (!grammar.segments[at].confusion.empty()) return true;
    const std::vector<std::string> misses = _scorer->NearMisses(grammar.segments[at].name);
    if (misses.empty()) return false;
    // Garbage right after it may be its near miss still being said (an
    // added final vowel, heard as a garbage phone until the next word).
    if (at + 1 < grammar.segments.size() && grammar.segments[at + 1].word == GarbageWord) return true;
    const std::optional<double> lead = NearMissLead(grammar, at, misses, *_scorer);
    // Without a measured lead the word is held back too. With the default of 10, a lead of 7 holds
    // it and a lead of 12 lets it go.
    return !lead || *lead < _settings.nearMissHoldLead;
}

void SpeechRecognizer::WarmUp() {
    // Set before the mean is computed, so that an empty mean is not tried again at every further
    // chunk.
    _warmedUp = true;
    const std::vector<float> mean = _grammar->UtteranceCepstralMean(_periodAudio);
    if (mean.empty()) return;
    for (SentenceDecoder* decoder : Decoders()) {
        // Begins the utterance afresh, and the whole period is then replayed, so no audio is lost
        // or counted twice. If one decoder cannot begin, the rest of the period is read without
        // being decoded.
        if (!decoder->Begin()) {
            _hearing = false;
            return;
        }
        decoder->ApplyCepstralMeanForNow(mean);
        decoder->Process(_periodAudio);
    }
    // The mean given at the start of the period is out of date after the replay.
    if (_scorer) _scorer->Reset(_grammar->CepstralMean());
}

// Asks the running searches for their present best and leaves the utterances open, as more audio
// follows. The warped searches are not asked, since they only collect scores.
SpeechRecognizer::Hypotheses SpeechRecognizer::Interim() {
    Hypotheses hypotheses;
    hypotheses.grammar = _grammar->Hypothesis();
    if (_phones) hypotheses.phones = _phones->Hypothesis();
    if (_model) hypotheses.model = _model->Hypothesis();
    return hypotheses;
}

// Ends the utterances of the judging searches. The warped ones stay open until ChooseWarp finishes
// them and takes their scores.
SpeechRecognizer::Hypotheses SpeechRecognizer::Finish() {
    Hypotheses hypotheses;
    hypotheses.grammar = _grammar->Finish();
    if (_phones) hypotheses.phones = _phones->Finish();
    if (_model) hypotheses.model = _model->Finish();
    return hypotheses;
}

// Judges each expected word on the grammar and phone hypotheses, then lets the language model take
// matches away. It can withdraw a match but never add one.
std::vector<PositionJudgement> SpeechRecognizer::JudgeHeard(const Hypotheses& hypotheses, bool interim) {
    const std::vector<std::string>& expected = _verdicts->Expected();
    std::vector<PositionJudgement> judgements;
    if (_settings.confidenceCheck) {
        judgements = JudgePositions(expected, hypotheses.grammar, hypotheses.phones, _settings.confidence,
                                    _scorer ? &*_scorer : nullptr, interim, _settings.checkEveryWord);
    } else {
        // Without the check every matched word counts as heard.
        ConfidenceWeights accepting;
        accepting.bias = 1.0;
        judgements = JudgePositions(expected, hypotheses.grammar, hypotheses.phones, accepting);
    }
    if (_settings.requireAgreement) {
        const std::vector<std::string> words = hypotheses.model.Words();
        const WordAlignment alignment = AlignWords(expected, words);
        for (std::size_t i = 0; i < judgements.size(); ++i) {
            // Index of the model's word matched to this position, negative if there is none. If
            // "the cat sat" is expected and the model has "the cat", "sat" gets a negative index
            // and loses its match under Agreement::All.
            const int h = alignment.matchedHeard[i];
            // Under the other setting only a substitution counts against the word, so one the
            // model simply missed keeps its match.
            const bool disagrees = _settings.agreement == Agreement::All ? h < 0 : alignment.substituted[i];
            if (disagrees) judgements[i].matched = false;
            // The last word the model heard may still change as audio arrives. In "the cat", "the"
            // can be settled but "cat" cannot until another word follows.
            if (_settings.agreement == Agreement::All && !(h >= 0 && static_cast<std::size_t>(h) + 1 < words.size())) {
                judgements[i].settled = false;
            }
        }
    }
    return judgements;
}

void SpeechRecognizer::Pump() {
    if (!_listening || !_input) return;
    // At most a minute of audio per call, so that waiting tasks get their turn even after a long
    // backlog.
    Decode(static_cast<std::size_t>(Engine::Media::CaptureSampleRate) * 60, true);
}

void SpeechRecognizer::StopListening() {
    if (!_listening) return;
    const auto start = Clock::now();
    _listening = false;
    if (_input) {
        _input->Stop();
        // Everything captured before the stop is still part of the period.
        while (!_input->Exhausted()) {
            // Stops when a pass reads nothing, so that an input that never says it is exhausted
            // cannot hold the worker here.
            if (Decode(static_cast<std::size_t>(Engine::Media::CaptureSampleRate) * 600, false) == 0) break;
        }
    }
    if (_hearing) {
        // Timed apart from `start`, because Decode has already added its own time for the audio
        // drained above.
        const auto finishStart = Clock::now();
        Hypotheses hypotheses = Finish();
        // The heard seconds do not include this period yet. After periods of 0.6 and 0.9 seconds
        // the first two are decoded again, the second because 0.6 is below 1.0, and the third is
        // not.
        if (_heardSeconds < WarmAfterSeconds && !_periodAudio.empty()) {
            // Decoded again with the period's own normalisation.
            const std::vector<float> mean = _grammar->UtteranceCepstralMean(_periodAudio);
            bool begun = true;
            // Covers the warped searches too, so their scores also come from the second decoding.
            for (SentenceDecoder* decoder : Decoders()) begun = begun && decoder->Begin();
            if (begun) {
                for (SentenceDecoder* decoder : Decoders()) {
                    decoder->ApplyCepstralMeanForNow(mean);
                    decoder->Process(_periodAudio);
                }
                if (_scorer) _scorer->Reset(_grammar->CepstralMean());
                hypotheses = Finish();
            } else {
                // The first result is dropped as well, and the judgement works from empty
                // hypotheses.
                hypotheses = {};
            }
        }
        _heardSeconds += _figures.audioSeconds;
        _figures.warp = _warp;
        _figures.finalHeard = hypotheses.grammar.Words();
        _figures.finalFillerFrames = hypotheses.grammar.fillerFrames;
        _figures.finalJudgements = JudgeHeard(hypotheses, false);
        if (_scorer) {
            _figures.sequenceDecodes = _scorer->Decodes();
            _figures.sequenceSeconds = _scorer->Seconds();
        }
        _figures.decodeSeconds += SecondsSince(finishStart);
        std::vector<bool> heard(_figures.finalJudgements.size());
        for (std::size_t i = 0; i < heard.size(); ++i) heard[i] = _figures.finalJudgements[i].Heard();
        _figures.finalConfusions = NearMissesHeard(_verdicts->Expected(), hypotheses.grammar, heard);
        // Filled in before the final transcript, which is built from these positions.
        for (std::size_t i = 0; i < _positions.size() && i < _figures.finalConfusions.size(); ++i) {
            _positions[i].confusion = _figures.finalConfusions[i];
        }
        const std::vector<WordVerdict> verdicts = _verdicts->FinalJudged(heard);
        // Goes before the transcript, because Send sets the states the transcript shows.
        Send(verdicts);
        SendTranscript(true);
        // Comes last because it may replace the decoders and the scorer that the figures and
        // verdicts above were taken from.
        if (!_warped.empty()) ChooseWarp(hypotheses.grammar.pathScore);
    }
    _hearing = false;
    _verdicts.reset();
    _figures.stopSeconds = SecondsSince(start);
}

void SpeechRecognizer::ChooseWarp(double plainScore) {
    for (std::size_t k = 0; k < _warped.size(); ++k) _warpScores[k] += _warped[k]->Finish().pathScore;
    _warpScores.back() += plainScore;
    // With the default of 2, the first call only adds scores and the second goes on to choose.
    if (++_warpPeriods < _settings.warpChoicePeriods) return;
    // The highest sum wins: of -900, -850 and -870 the index is 1. On a tie the earlier index is
    // taken, so the plain search, being last, loses ties.
    const auto best = static_cast<std::size_t>(std::max_element(_warpScores.begin(), _warpScores.end()) - _warpScores.begin());
    std::vector<std::unique_ptr<SentenceDecoder>> warped = std::move(_warped);
    // With this list empty, later periods feed no warped search and StopListening does not call
    // here again, whatever the outcome below.
    _warped.clear();
    // The index past the warped searches is the plain one's: it won, and the present decoders
    // stay.
    if (best >= warped.size()) return;
    double warp = 1.0;
    {
        std::size_t k = 0;
        for (double candidate : _settings.speakerWarps) {
            if (candidate == 1.0) continue;
            if (k++ == best) warp = candidate;
        }
    }
    // The searches beside the grammar are made again with the warp; each
    // carries on from where the chosen grammar search has got to.
    auto create = [&](SearchKind search) {
        DecoderSettings decoder = _settings.decoder;
        decoder.search = search;
        decoder.warp = warp;
        std::unique_ptr<SentenceDecoder> made = SentenceDecoder::Create(decoder);
        if (made) made->ContinueFrom(*warped[best]);
        return made;
    };
    std::unique_ptr<SentenceDecoder> phones = _phones ? create(SearchKind::PhoneLoop) : nullptr;
    std::unique_ptr<SentenceDecoder> sequences = _sequences ? create(SearchKind::WordSequence) : nullptr;
    std::unique_ptr<SentenceDecoder> model = _model ? create(SearchKind::SentenceLanguageModel) : nullptr;
    // Nothing has been replaced yet, so leaving here keeps a matching unwarped set. Searches with
    // different warps are never mixed.
    if ((_phones && !phones) || (_sequences && !sequences) || (_model && !model)) {
        Log::Warning("Recognizer: the speaker warp cannot be applied; the voice is heard unwarped");
        return;
    }
    _grammar = std::move(warped[best]);
    _phones = std::move(phones);
    _model = std::move(model);
    if (sequences) {
        // Dropped before its decoder is replaced, and then built again on the new one.
        _scorer.reset();
        _sequences = std::move(sequences);
        _scorer.emplace(*_sequences, _periodAudio);
    }
    // Shows in the figures from the next period on, since this period's value is already stored.
    _warp = warp;
    Log::Info("Recognizer: the voice is heard with a front-end warp of " + std::to_string(warp));
}

void SpeechRecognizer::Shutdown() {
    Abandon();
    // Text typed for a period that will not come is dropped, or a later StartListening would judge
    // it.
    _typedForNextPeriod.clear();
}

void SpeechRecognizer::Say(const std::string& text) {
    if (!_listening) {
        _typedForNextPeriod.push_back(text);
        return;
    }
    Judge(text);
}

// Judges the typed words at once as a final answer, but leaves the period running, so more text or
// audio can still be judged.
void SpeechRecognizer::Judge(const std::string& text) {
    if (!_verdicts) {
        Log::Info("Recognizer: typed words ignored: no sentence to judge them against");
        return;
    }
    const std::vector<WordVerdict> verdicts = _verdicts->Final(HeardWords(text));
    Send(verdicts);
    SendTranscript(true);
}

void SpeechRecognizer::SendTranscript(bool final, const std::vector<bool>& interimHeard) {
    if (!_verdicts) return;
    // A copy, so that words heard only in an interim hypothesis can vanish from the next
    // transcript. Reported states in `_positions` stay.
    std::vector<TranscriptPosition> positions = _positions;
    for (std::size_t i = 0; i < positions.size() && i < interimHeard.size(); ++i) {
        if (interimHeard[i]) positions[i].state = TranscriptPosition::State::Heard;
    }
    const std::string transcript = AlignedTranscript(_verdicts->Expected(), positions, final);
    // Applies to the final transcript too: if it reads the same as the last one sent, it is not
    // sent again.
    if (transcript == _lastTranscript) return;
    _lastTranscript = transcript;
    _reports.RealtimeSpeechResult(transcript);
}

void SpeechRecognizer::Send(const std::vector<WordVerdict>& verdicts) {
    for (const WordVerdict& verdict : verdicts) {
        // An index outside the sentence changes no state, but its verdict is still reported below.
        if (verdict.index >= 0 && static_cast<std::size_t>(verdict.index) < _positions.size()) {
            auto& state = _positions[static_cast<std::size_t>(verdict.index)].state;
            if (verdict.correct) {
                // Heard is kept for the period: a later wrong verdict for the same word is
                // reported but does not turn the position to Wrong.
                state = TranscriptPosition::State::Heard;
            } else if (state != TranscriptPosition::State::Heard) {
                state = TranscriptPosition::State::Wrong;
            }
        }
        if (verdict.correct) {
            _reports.CorrectWordIndex(verdict.index);
        } else {
            _reports.InCorrectWordIndex(verdict.index);
        }
    }
}

}  // namespace Vell::Recognizer
