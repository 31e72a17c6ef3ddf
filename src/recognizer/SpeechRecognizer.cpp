#include "recognizer/SpeechRecognizer.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "recognizer/WordIndex.h"

namespace Vell::Recognizer {
namespace {

using Clock = std::chrono::steady_clock;
using Engine::Log;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr std::size_t ChunkSamples = 1600;
constexpr double WarmAfterSeconds = 1.0;

}  // namespace

SpeechRecognizer::SpeechRecognizer(RecognizerSettings settings, Engine::Media::IAudioInput* input,
                                   IRecognitionReports& reports)
    : _settings(std::move(settings)), _input(input), _reports(reports), _buffer(ChunkSamples) {
    if (_input) {
        DecoderSettings grammar = _settings.decoder;
        grammar.search = SearchKind::SentenceGrammar;
        std::unique_ptr<SentenceDecoder> first = SentenceDecoder::Create(grammar);
        std::unique_ptr<SentenceDecoder> second;
        if (first && _settings.requireAgreement) {
            DecoderSettings model = _settings.decoder;
            model.search = SearchKind::SentenceLanguageModel;
            second = SentenceDecoder::Create(model);
        }
        if (!first || (_settings.requireAgreement && !second)) {
            Log::Error("Recognizer: speech model unavailable; only typed answers will be judged");
        } else {
            _decoders.push_back(std::move(first));
            if (second) _decoders.push_back(std::move(second));
        }
    }
}

SpeechRecognizer::~SpeechRecognizer() { Abandon(); }

void SpeechRecognizer::Abandon() {
    if (!_listening) return;
    _listening = false;
    if (_input) {
        _input->Stop();
        // What was captured belongs to the abandoned period.
        while (_input->Read(_buffer) > 0) {}
    }
    for (auto& decoder : _decoders) {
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
    _samplesSincePartial = 0;
    _periodAudio.clear();
    _verdicts.reset();
    if (!context) {
        Log::Warning("Recognizer: listening without a sentence; no words will be reported");
    } else if (std::vector<std::string> words = ExpectedWords(*context); words.empty()) {
        Log::Warning("Recognizer: the sentence to listen for has no words; no words will be reported");
    } else {
        _verdicts.emplace(std::move(words), _settings.stablePartials, _settings.agreement);
    }

    if (_input) {
        // The input runs even without a sentence, so that what is said in this
        // period is not heard in the next one.
        const bool capturing = _input->Start();
        _hearing = capturing && _verdicts && CanHear();
        for (auto& decoder : _decoders) {
            if (_hearing) _hearing = decoder->Prepare(_verdicts->Expected()) && decoder->Begin();
        }
    }

    while (!_typedForNextPeriod.empty()) {
        std::string text = std::move(_typedForNextPeriod.front());
        _typedForNextPeriod.pop_front();
        Judge(text);
    }
}

std::size_t SpeechRecognizer::Decode(std::size_t maxSamples, bool interim) {
    const auto start = Clock::now();
    std::size_t done = 0;
    while (done < maxSamples) {
        const std::size_t want = std::min(_buffer.size(), maxSamples - done);
        const std::size_t got = _input->Read(std::span<int16_t>(_buffer.data(), want));
        if (got == 0) break;
        done += got;
        if (!_hearing) continue;
        for (auto& decoder : _decoders) decoder->Process(std::span<const int16_t>(_buffer.data(), got));
        if (_heardSeconds < WarmAfterSeconds) _periodAudio.insert(_periodAudio.end(), _buffer.begin(), _buffer.begin() + static_cast<std::ptrdiff_t>(got));
        _samplesSincePartial += got;
        if (interim && _samplesSincePartial >= _settings.partialEverySamples) {
            _samplesSincePartial = 0;
            std::vector<std::vector<std::string>> hypotheses;
            for (auto& decoder : _decoders) hypotheses.push_back(decoder->Hypothesis());
            // The grammar search's words are the transcript: they are the
            // sentence's words as far as they were heard.
            const std::string transcript = TranscriptText(hypotheses.front());
            if (transcript != _lastTranscript) {
                _lastTranscript = transcript;
                _reports.RealtimeSpeechResult(transcript);
            }
            Send(_verdicts->PartialOfAll(hypotheses));
        }
    }
    if (_hearing) {
        _figures.audioSeconds += static_cast<double>(done) / Engine::Media::CaptureSampleRate;
        _figures.decodeSeconds += SecondsSince(start);
    }
    return done;
}

void SpeechRecognizer::Pump() {
    if (!_listening || !_input) return;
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
            if (Decode(static_cast<std::size_t>(Engine::Media::CaptureSampleRate) * 600, false) == 0) break;
        }
    }
    if (_hearing) {
        const auto finishStart = Clock::now();
        std::vector<std::vector<std::string>> hypotheses;
        for (auto& decoder : _decoders) hypotheses.push_back(decoder->Finish());
        if (_heardSeconds < WarmAfterSeconds && !_periodAudio.empty()) {
            hypotheses.clear();
            for (auto& decoder : _decoders) {
                if (!decoder->Begin()) break;
                decoder->Process(_periodAudio);
                hypotheses.push_back(decoder->Finish());
            }
            if (hypotheses.size() != _decoders.size()) hypotheses.clear();
        }
        _heardSeconds += _figures.audioSeconds;
        _figures.finalHeard = hypotheses.empty() ? std::vector<std::string>{} : hypotheses.front();
        _figures.decodeSeconds += SecondsSince(finishStart);
        const std::string transcript = TranscriptText(_figures.finalHeard);
        if (transcript != _lastTranscript) {
            _lastTranscript = transcript;
            _reports.RealtimeSpeechResult(transcript);
        }
        Send(_verdicts->FinalOfAll(hypotheses));
    }
    _hearing = false;
    _verdicts.reset();
    _figures.stopSeconds = SecondsSince(start);
}

void SpeechRecognizer::Shutdown() {
    Abandon();
    _typedForNextPeriod.clear();
}

void SpeechRecognizer::Say(const std::string& text) {
    if (!_listening) {
        _typedForNextPeriod.push_back(text);
        return;
    }
    Judge(text);
}

void SpeechRecognizer::Judge(const std::string& text) {
    if (!_verdicts) {
        Log::Info("Recognizer: typed words ignored: no sentence to judge them against");
        return;
    }
    _reports.RealtimeSpeechResult(text);
    Send(_verdicts->Final(HeardWords(text)));
}

void SpeechRecognizer::Send(const std::vector<WordVerdict>& verdicts) {
    for (const WordVerdict& verdict : verdicts) {
        if (verdict.correct) {
            _reports.CorrectWordIndex(verdict.index);
        } else {
            _reports.InCorrectWordIndex(verdict.index);
        }
    }
}

}  // namespace Vell::Recognizer
