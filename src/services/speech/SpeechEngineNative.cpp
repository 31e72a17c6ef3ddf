/*
 * Queues plug-in work for one worker thread while the recognition contexts stay on the calling
 * side. CreateLanguageModel fills the maps; Listen picks a context from them at once and sends a
 * copy along with the posted start, so the worker does not read the maps. Plug-in callbacks travel
 * the other way, as named text messages to the report target. Initialise has to come before the
 * sentences are registered and before listening, because it clears the maps and posts the
 * construction that later tasks rely on.
 */
#include "services/speech/SpeechEngineNative.h"

#include "engine/log/Log.h"
#include "services/speech/SpeechText.h"

namespace Vell::Controllers {

using Engine::Log;

void SpeechEngineNative::Reports::CorrectWordIndex(int index) {
    _messages.PostNamed(_target, "ReceivedCorrectWordIndex", std::to_string(index));
}

void SpeechEngineNative::Reports::InCorrectWordIndex(int index) {
    _messages.PostNamed(_target, "ReceivedInCorrectWordIndex", std::to_string(index));
}

void SpeechEngineNative::Reports::ReportsDelivered(long stop) {
    _messages.PostNamed(_target, ISpeechEngine::ReportsDeliveredMessage, std::to_string(stop));
}

void SpeechEngineNative::Reports::RealtimeSpeechResult(const std::string& transcript) {
    _messages.PostNamed(_target, "ReceivedRealtimeSpeechResult", transcript);
}

namespace {

// The returned factory owns copies of the recogniser settings and the typed flag, so it does not
// depend on the setup object it was made from.
SpeechEngineNative::PluginFactory RecognizerFactory(const NativeSpeechSetup& setup) {
    return [settings = setup.recognizer, typed = setup.judging == SpeechJudging::Typed](
               Recognizer::IRecognitionReports& reports, Engine::Media::IAudioInput* input) {
        return std::make_unique<Recognizer::SpeechRecognizer>(settings, typed ? nullptr : input, reports);
    };
}

}  // namespace

// The setup is passed on as a copy because the same argument list also reads it to build the
// factory, and the order of those two evaluations is not fixed.
SpeechEngineNative::SpeechEngineNative(Engine::MessageQueue& messages, NativeSpeechSetup setup)
    : SpeechEngineNative(messages, setup, RecognizerFactory(setup)) {}

// The report target is read from _setup, since the parameter has already been moved from; this
// needs _setup to stay declared before _reports.
SpeechEngineNative::SpeechEngineNative(Engine::MessageQueue& messages, NativeSpeechSetup setup, PluginFactory factory)
    : _setup(std::move(setup)), _factory(std::move(factory)), _reports(messages, _setup.reportTarget) {
    std::vector<Engine::Media::IAudioInput*> inputs = {&_recordings};
    if (_setup.microphone && _setup.judging == SpeechJudging::Recognizer) {
        _microphone = std::make_unique<Engine::Media::MicrophoneInput>();
        inputs.push_back(_microphone.get());
    }
    _input = std::make_unique<Engine::Media::MergedAudioInput>(std::move(inputs));
    // Created last because its callback uses the plug-in, which in turn listens to _input.
    _worker = std::make_unique<Recognizer::SerialWorker>([this] {
        if (speechEngine && speechEngine->Listening()) speechEngine->Pump();
    });
}

SpeechEngineNative::~SpeechEngineNative() {
    // The plug-in is released on its own thread, after the calls before it.
    _worker->Post([this] { speechEngine.reset(); });
    _worker.reset();
}

void SpeechEngineNative::Post(std::function<void(Recognizer::ISpeechPlugin*)> call) {
    // The plug-in pointer is read when the task runs, not when it is posted: an Initialise queued
    // in between replaces the object, and a pointer captured earlier would dangle.
    _worker->Post([this, call = std::move(call)] {
        if (!speechEngine) {
            Log::Warning("SpeechEngineAndroid: the speech plug-in was not constructed; call dropped");
            return;
        }
        call(speechEngine.get());
    });
}

void SpeechEngineNative::Initialise() {
    Log::Info("SpeechEngineAndroid: Initialise()");
    // The maps are emptied immediately, on the calling thread, so every sentence has to be
    // registered again after an Initialise. Starts already posted carry their own copy of the
    // context.
    languageModels.clear();
    _sentenceContexts.clear();
    _sentencesPerModel.clear();
    _worker->Post([this] {
        // Releasing first also means that the old and the new plug-in do not hold _input at the
        // same time.
        speechEngine.reset();  // the old plug-in stops listening without reports
        speechEngine = _factory(_reports, _input.get());
    });
}

void SpeechEngineNative::CreateLanguageModel(const std::string& model_ID, const std::vector<std::string>& sentences,
                                             std::int32_t num_sentences) {
    Log::Info("SpeechEngineAndroid: CreateLanguageModel(), " + model_ID + ", " + std::to_string(num_sentences));
    std::string context;
    // All sentences of the call form one context: "Hello there" and "Good day" give " Hello there
    // Good day". num_sentences is only logged.
    for (const std::string& sentence : sentences) context += RecognitionContext(sentence);
    for (const std::string& sentence : sentences) {
        // Only a sentence not seen before raises the count, so registering the same line twice
        // leaves it at 1 and causes no ambiguity warning in Listen.
        if (_sentenceContexts.emplace(sentence, RecognitionContext(sentence)).second) ++_sentencesPerModel[model_ID];
    }
    languageModels.emplace(model_ID, context);  // a later entry under the same ID is ignored
}

void SpeechEngineNative::SetCurrentLanguageModel(const std::string& model_ID) {
    Log::Info("SpeechEngineAndroid: SetCurrentLanguageModel(), " + model_ID);
}

std::optional<std::string> SpeechEngineNative::ContextFor(const std::string& model_ID) const {
    auto it = languageModels.find(model_ID);
    if (it == languageModels.end()) return std::nullopt;
    return it->second;
}

void SpeechEngineNative::StartListening(const std::string& dialogueID) { Listen(dialogueID, std::nullopt); }

void SpeechEngineNative::StartListening(const std::string& dialogueID, const std::string& sentence) {
    Listen(dialogueID, sentence);
}

// Prefers the context of the exact sentence and falls back to the model ID when no sentence is
// given or it was not registered. If neither is known, the plug-in is started with no context.
void SpeechEngineNative::Listen(const std::string& dialogueID, const std::optional<std::string>& sentence) {
    std::optional<std::string> context;
    if (sentence) {
        if (auto it = _sentenceContexts.find(*sentence); it != _sentenceContexts.end()) context = it->second;
    }
    if (!context) {
        context = ContextFor(dialogueID);
        if (context && _sentencesPerModel[dialogueID] > 1) {
            Log::Warning("SpeechEngineAndroid: several sentences begin with \"" + dialogueID +
                         "\"; listening for the first one registered");
        }
    }
    Log::Info("SpeechEngineAndroid: StartListening(), " + dialogueID + ", " + context.value_or(""));
    Post([context](Recognizer::ISpeechPlugin* plugin) { plugin->StartListening(context); });
}

void SpeechEngineNative::StopListening() {
    Log::Info("SpeechEngineAndroid: StopListening()");
    // The plug-in reports the period's remaining verdicts before it returns;
    // the delivered notice follows them, also when there was no plug-in.
    _worker->Post([this, stop = ++_stops] {
        if (speechEngine) {
            speechEngine->StopListening();
        } else {
            Log::Warning("SpeechEngineAndroid: the speech plug-in was not constructed; call dropped");
        }
        _reports.ReportsDelivered(stop);
    });
}

void SpeechEngineNative::ResetDialogues() { Log::Info("SpeechEngineAndroid: ResetDialogues()"); }

// The plug-in object stays in place after this; only Initialise or the destructor releases it.
void SpeechEngineNative::Shutdown() {
    Log::Info("SpeechEngineAndroid: Shutdown()");
    Post([](Recognizer::ISpeechPlugin* plugin) { plugin->Shutdown(); });
}

void SpeechEngineNative::Say(const std::string& text) {
    Post([text](Recognizer::ISpeechPlugin* plugin) { plugin->Say(text); });
}

bool SpeechEngineNative::SayRecording(const std::string& path) {
    // A typed plug-in is built with a null input, so queued audio would have no listener.
    if (_setup.judging == SpeechJudging::Typed) {
        Log::Warning("SpeechEngineAndroid: typed judgement cannot hear the recording " + path);
        return false;
    }
    return _recordings.EnqueueWavFile(path);
}

void SpeechEngineNative::WaitForWorker() { _worker->Flush(); }

void SpeechEngineNative::WaitUntilIdle() {
    // Flush waits for this pass too, and the pass runs behind the calls posted earlier, so a start
    // made just before is already in effect.
    _worker->Post([this] {
        if (speechEngine && speechEngine->Listening()) speechEngine->Pump();
    });
    _worker->Flush();
}

}  // namespace Vell::Controllers
