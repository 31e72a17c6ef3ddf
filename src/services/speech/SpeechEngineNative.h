#pragma once
// The engine of a learner's app (the phone engine's algorithm, on this
// platform): it keeps the recognition contexts and drives the speech plug-in,
// our recogniser, on one serial worker thread.
//
// Every plug-in call ("construct" on each Initialise, "StartListening" with
// the registered context or none, "StopListening", "Shutdown", and the
// script driver's typed words) is posted to the worker and runs there in the
// order posted; each task reads the plug-in object when it runs, so the
// construction posted by Initialise comes before every later call. The
// plug-in's reports go back as main-thread messages to the object named
// "SpeechController": ReceivedCorrectWordIndex / ReceivedInCorrectWordIndex
// (the index as decimal text) and ReceivedRealtimeSpeechResult (transcript).
// Nothing here blocks the main thread; a plug-in that cannot load its model
// logs it and reports nothing.
//
// Contexts are registered under their model ID, the first one winning (the
// log lines and the plain StartListening(key) use them), and also under the
// whole sentence, so that two lines that begin alike are each judged against
// their own sentence when the request names it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/MessageQueue.h"
#include "engine/media/capture/MergedAudioInput.h"
#include "engine/media/capture/MicrophoneInput.h"
#include "engine/media/capture/QueuedAudioInput.h"
#include "recognizer/SerialWorker.h"
#include "recognizer/SpeechPlugin.h"
#include "recognizer/SpeechRecognizer.h"
#include "services/speech/ISpeechEngine.h"

namespace Vell::Controllers {

// How the plug-in judges: from audio (microphone and recordings) or from
// typed words only.
enum class SpeechJudging { Recognizer, Typed };

struct NativeSpeechSetup {
    SpeechJudging judging = SpeechJudging::Recognizer;
    bool microphone = true;  // false: recordings only (headless runs, tests)
    Recognizer::RecognizerSettings recognizer;
    std::string reportTarget = "SpeechController";
};

class SpeechEngineNative : public ISpeechEngine {
public:
    // Makes a plug-in (on the worker thread) that reports to `reports` and
    // listens to `input` (null for typed judgement).
    using PluginFactory = std::function<std::unique_ptr<Recognizer::ISpeechPlugin>(
        Recognizer::IRecognitionReports& reports, Engine::Media::IAudioInput* input)>;

    // `messages` (the world's main-thread queue) must outlive the engine.
    SpeechEngineNative(Engine::MessageQueue& messages, NativeSpeechSetup setup = {});
    // With another plug-in (tests).
    SpeechEngineNative(Engine::MessageQueue& messages, NativeSpeechSetup setup, PluginFactory factory);
    ~SpeechEngineNative() override;

    void Initialise() override;
    void CreateLanguageModel(const std::string& model_ID, const std::vector<std::string>& sentences,
                             std::int32_t num_sentences) override;
    void SetCurrentLanguageModel(const std::string& model_ID) override;
    void StartListening(const std::string& dialogueID) override;
    void StartListening(const std::string& dialogueID, const std::string& sentence) override;
    void StopListening() override;
    bool ReportsAfterStop() const override { return true; }
    void ResetDialogues() override;
    void Shutdown() override;
    void Say(const std::string& text) override;
    bool SayRecording(const std::string& path) override;

    // The context registered under a model ID, if any.
    std::optional<std::string> ContextFor(const std::string& model_ID) const;
    // Blocks until the worker has run every call made so far (tests, tools).
    void WaitForWorker();
    // Headless frames: every call made so far, then one decoding pass over the
    // audio queued by then, so a scripted run decodes on frames, not on the
    // wall clock, and judges alike on any machine.
    void WaitUntilIdle() override;

private:
    // Turns plug-in reports into main-thread messages.
    class Reports : public Recognizer::IRecognitionReports {
    public:
        Reports(Engine::MessageQueue& messages, std::string target) : _messages(messages), _target(std::move(target)) {}
        void CorrectWordIndex(int index) override;
        void InCorrectWordIndex(int index) override;
        void RealtimeSpeechResult(const std::string& transcript) override;
        // After the stopped period's last report (the message queue keeps the
        // order); stop is the number of the StopListening call it concludes.
        void ReportsDelivered(long stop);

    private:
        Engine::MessageQueue& _messages;
        std::string _target;
    };

    void Listen(const std::string& dialogueID, const std::optional<std::string>& sentence);

    long _stops = 0;  // StopListening calls so far (main thread)
    void Post(std::function<void(Recognizer::ISpeechPlugin*)> call);

    NativeSpeechSetup _setup;
    PluginFactory _factory;
    std::map<std::string, std::string> languageModels;     // model ID -> context, first wins
    std::map<std::string, std::string> _sentenceContexts;  // whole sentence -> context
    std::map<std::string, int> _sentencesPerModel;         // how many sentences share each model ID

    // Used on the worker thread only (after construction).
    Reports _reports;
    Engine::Media::QueuedAudioInput _recordings;
    std::unique_ptr<Engine::Media::MicrophoneInput> _microphone;
    std::unique_ptr<Engine::Media::MergedAudioInput> _input;
    std::unique_ptr<Recognizer::ISpeechPlugin> speechEngine;
    // Last member: destroyed first, so the worker finishes before what it uses goes.
    std::unique_ptr<Recognizer::SerialWorker> _worker;
};

}  // namespace Vell::Controllers
