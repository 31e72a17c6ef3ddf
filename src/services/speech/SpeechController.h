#pragma once
// The speech service: the component on the object named "SpeechController".
// It keeps no judging of its own: it forwards the bus's speech requests to its
// engine and turns the plug-in's word reports into ReceivedSpokenWordEvents.
//
// Events handled (subscribed when created, released when destroyed):
//   InitialiseSpeechEngineEvent  create the engine if none (see below), then Initialise()
//   ShutdownSpeechEngineEvent    Shutdown() when an engine exists; it stays
//   CreateLanguageModelEvent     CreateLanguageModel(model ID of s, [s], 1) per sentence
//   StartListeningEvent          StartListening(dialogueID); an engine is created
//                                and initialised first when none exists yet
//   StopListeningEvent           StopListening(); with an engine whose reports
//                                follow the stop, the event is marked so, and
//                                SpeechReportsDeliveredEvent is published when
//                                the engine says the last one was posted
// Requests other than these two starts are ignored while no engine exists.
//
// Plug-in reports, delivered as main-thread messages with one text argument:
//   ReceivedCorrectWordIndex / ReceivedInCorrectWordIndex: the index as a
//   32-bit integer (sign and surrounding white space allowed) publishes
//   ReceivedSpokenWordEvent(index, true / false); anything else is dropped
//   without a log line. ReceivedRealtimeSpeechResult (the aligned transcript,
//   see recognizer/HeardTranscript.h) publishes HeardRealtimeSpeechEvent with it.
//
// The engine (SpeechEngineKind, a setting; --speech): "recognizer" and
// "typed" use the native engine (our recogniser on a worker thread, judging
// audio or typed words); "desktop-test" uses the desktop test engine and one
// copy of the _debugSpeechTester template. Engine creation failing logs
// "Could not initialise speech engine!" and leaves the service without one.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "services/speech/ISpeechEngine.h"
#include "services/speech/SpeechEngineNative.h"

namespace Vell::Engine {
class MessageQueue;
}

namespace Vell::Events {
class EventController;
class InitialiseSpeechEngineEvent;
class ShutdownSpeechEngineEvent;
class CreateLanguageModelEvent;
class StartListeningEvent;
class StopListeningEvent;
}  // namespace Vell::Events

namespace Vell::Controllers {

enum class SpeechEngineKind { Recognizer, Typed, DesktopTest };

// "recognizer", "typed", "desktop-test"; none for anything else.
std::optional<SpeechEngineKind> ParseSpeechEngineKind(std::string_view text);
const char* ToString(SpeechEngineKind kind);

// What the controller works with; null members are looked up in its world when needed.
struct SpeechServices {
    Events::EventController* bus = nullptr;    // null: EventController::Instance(world)
    Engine::MessageQueue* messages = nullptr;  // null: the world's queue
    NativeSpeechSetup native;                  // judging is set from the kind
    // Makes the engine instead of the kind's own (tests). Null result: failure.
    std::function<std::unique_ptr<ISpeechEngine>()> engineFactory;
};

// A world service: the kind and services of controllers made without
// arguments (the component factory of scene files); the program sets them
// from its settings. Read when the controller wakes.
struct SpeechControllerSettings {
    SpeechEngineKind EngineKind = SpeechEngineKind::Recognizer;
    SpeechServices Services;
};

class SpeechController : public Engine::Component {
public:
    SpeechController();
    explicit SpeechController(SpeechEngineKind kind, SpeechServices services = {});
    ~SpeechController() override;

    // The world's live controller (the first awake one), or null.
    static SpeechController* Instance(Engine::World& world);

    // Plug-in entry points (also registered as the object's messages).
    void ReceivedCorrectWordIndex(const std::string& wordIndex);
    void ReceivedInCorrectWordIndex(const std::string& wordIndex);
    void ReceivedRealtimeSpeechResult(const std::string& result);
    // The engine's notice that the reports of stop number `stop` are all in;
    // only the notice of the latest stop is passed on.
    void ReceivedReportsDelivered(const std::string& stop);

    void OnInitialiseSpeechEngine(Events::InitialiseSpeechEngineEvent& e);
    void OnShutdownSpeechEngine(Events::ShutdownSpeechEngineEvent& e);
    void OnCreateLanguageModel(Events::CreateLanguageModelEvent& e);
    void OnStartListening(Events::StartListeningEvent& e);
    void OnStopListening(Events::StopListeningEvent& e);

    // The script driver's "say" and "say_wav": for the current or next
    // listening period. False (logged) when there is no engine or it cannot
    // take the recording.
    bool Say(const std::string& text);
    // Waits for the engine to carry out the calls made so far (see
    // ISpeechEngine::WaitUntilIdle).
    void WaitForEngine();
    bool SayWav(const std::string& path);

    ISpeechEngine* SpeechEngine() const { return _speechEngine.get(); }
    SpeechEngineKind EngineKind() const { return _kind; }
    void SetDebugSpeechTester(std::string templatePath) { _debugSpeechTester.path = std::move(templatePath); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    friend void RegisterSpeechComponents();
    bool CreateEngine();
    void Report(const std::string& wordIndex, bool isCorrect);

    SpeechEngineKind _kind;
    bool _kindGiven;  // false: the world's SpeechControllerSettings decide at Awake
    SpeechServices _services;
    Engine::Rx::Subscription _registration;  // as the world's live controller
    Events::EventController* _bus = nullptr;
    std::unique_ptr<ISpeechEngine> _speechEngine;
    long _stopsRequested = 0;  // StopListening calls made to _speechEngine
    // Of an engine that reports after a stop: the stops requested before the
    // current listening began, and the latest stop whose reports have all
    // come. Reports that come while an earlier stop's are still owed are that
    // earlier line's (a line scored without them has moved on): dropped.
    long _stopsBeforeListening = 0;
    long _stopsDelivered = 0;
    bool StaleReport(const char* what, const std::string& text);
    Engine::ResourcePath _debugSpeechTester;
};

}  // namespace Vell::Controllers
