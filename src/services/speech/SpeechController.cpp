/*
 * Sits between the event bus and a speech engine. Request events become engine calls; the engine's
 * answers come back as text messages to the handlers set up in Awake, which publish them as
 * events. The engine is made on the first initialise or listen request and kept after a shutdown
 * request, so a later initialise reuses it. Stops are counted so that late reports of an earlier
 * listening period can be told from those of the current one.
 */
#include "services/speech/SpeechController.h"

#include <algorithm>
#include <charconv>
#include <concepts>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "services/events/EventController.h"
#include "services/events/SpeechEvents.h"
#include "services/speech/SpeechEngineDesktopTest.h"
#include "services/speech/SpeechText.h"

namespace Vell::Controllers {

using Engine::Log;

// Matches the exact lower-case names that ToString returns; other text, including an empty one,
// gives nullopt and leaves the fallback to the caller.
std::optional<SpeechEngineKind> ParseSpeechEngineKind(std::string_view text) {
    if (text == "recognizer") return SpeechEngineKind::Recognizer;
    if (text == "typed") return SpeechEngineKind::Typed;
    if (text == "desktop-test") return SpeechEngineKind::DesktopTest;
    return std::nullopt;
}

const char* ToString(SpeechEngineKind kind) {
    switch (kind) {
        case SpeechEngineKind::Recognizer: return "recognizer";
        case SpeechEngineKind::Typed: return "typed";
        case SpeechEngineKind::DesktopTest: return "desktop-test";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "recognizer";
}

SpeechController::SpeechController() : _kind(SpeechEngineKind::Recognizer), _kindGiven(false) {}

SpeechController::SpeechController(SpeechEngineKind kind, SpeechServices services)
    : _kind(kind), _kindGiven(true), _services(std::move(services)) {}

SpeechController::~SpeechController() { _registration.Dispose(); }

SpeechController* SpeechController::Instance(Engine::World& world) {
    return world.Services().TryGet<SpeechController>();
}

void SpeechController::Awake() {
    Engine::World& world = GetWorld();
    if (!Instance(world)) _registration = world.Services().SetScoped<SpeechController>(*this);
    // A kind given to the constructor wins, together with its services; the world's settings apply
    // only to a default-constructed controller.
    if (!_kindGiven) {
        if (auto* settings = world.Services().TryGet<SpeechControllerSettings>()) {
            _kind = settings->EngineKind;
            _services = settings->Services;
        }
    }
    RegisterMessage("ReceivedCorrectWordIndex", [this](const std::string& text) { ReceivedCorrectWordIndex(text); });
    RegisterMessage("ReceivedInCorrectWordIndex", [this](const std::string& text) { ReceivedInCorrectWordIndex(text); });
    RegisterMessage(ISpeechEngine::ReportsDeliveredMessage, [this](const std::string& stop) { ReceivedReportsDelivered(stop); });
    RegisterMessage("ReceivedRealtimeSpeechResult",
                    [this](const std::string& text) { ReceivedRealtimeSpeechResult(text); });
    _bus = _services.bus ? _services.bus : Events::EventController::Instance(GetWorld());
    if (!_bus) {
        Log::Error("SpeechController: no event bus");
        return;
    }
    // The handlers hold a raw pointer to this object, so their handles go into Disposables to be
    // unsubscribed with it.
    _bus->SubscribeScoped(this, &SpeechController::OnInitialiseSpeechEngine).AddTo(Disposables());
    _bus->SubscribeScoped(this, &SpeechController::OnShutdownSpeechEngine).AddTo(Disposables());
    _bus->SubscribeScoped(this, &SpeechController::OnCreateLanguageModel).AddTo(Disposables());
    _bus->SubscribeScoped(this, &SpeechController::OnStartListening).AddTo(Disposables());
    _bus->SubscribeScoped(this, &SpeechController::OnStopListening).AddTo(Disposables());
}

void SpeechController::OnDestroy() {
    _registration.Dispose();
}

// A supplied factory takes precedence over the engine kind. Fails only when no engine results: the
// factory returned null, or the desktop test has no bus. A desktop input that cannot be
// instantiated is logged, but the engine still counts as made.
bool SpeechController::CreateEngine() {
    _stopsRequested = 0;
    if (_services.engineFactory) {
        _speechEngine = _services.engineFactory();
    } else if (_kind == SpeechEngineKind::DesktopTest) {
        if (_bus) {
            _speechEngine = std::make_unique<SpeechEngineDesktopTest>(*_bus);
            if (_debugSpeechTester.Empty() || !GetWorld().Instantiate(_debugSpeechTester.path)) {
                Log::Error("SpeechController: the desktop speech input could not be made from \"" +
                           _debugSpeechTester.path + "\"");
            }
        }
    } else {
        Engine::MessageQueue* messages = _services.messages ? _services.messages : &GetWorld().Messages();
        // A copy, so that the two fields set below do not alter the configured services.
        NativeSpeechSetup setup = _services.native;
        setup.judging = _kind == SpeechEngineKind::Typed ? SpeechJudging::Typed : SpeechJudging::Recognizer;
        setup.reportTarget = Owner().Name();
        _speechEngine = std::make_unique<SpeechEngineNative>(*messages, std::move(setup));
    }
    if (!_speechEngine) {
        Log::Error("Could not initialise speech engine!");
        return false;
    }
    return true;
}

void SpeechController::OnInitialiseSpeechEngine(Events::InitialiseSpeechEngineEvent&) {
    if (!_speechEngine && !CreateEngine()) return;
    _speechEngine->Initialise();
}

void SpeechController::OnShutdownSpeechEngine(Events::ShutdownSpeechEngineEvent&) {
    if (_speechEngine) _speechEngine->Shutdown();
}

void SpeechController::OnCreateLanguageModel(Events::CreateLanguageModelEvent& e) {
    // Sentences sent before an engine exists are dropped, so initialisation has to be requested
    // first.
    if (!_speechEngine) return;
    for (const std::string& sentence : e.LanguageModel()) {
        _speechEngine->CreateLanguageModel(ModelId(sentence), {sentence}, 1);
    }
}

void SpeechController::OnStartListening(Events::StartListeningEvent& e) {
    if (!_speechEngine) {
        // The tutorial listens without asking for initialisation first.
        Log::Info("SpeechController: listening requested before initialisation; initialising the engine");
        if (!CreateEngine()) return;
        _speechEngine->Initialise();
    }
    // Notes how many stops precede this listening period; StaleReport drops reports until that
    // many have been delivered.
    _stopsBeforeListening = _stopsRequested;
    // Lines that begin alike share the key; the whole sentence tells them apart.
    if (!e.sentence().empty()) {
        _speechEngine->StartListening(e.dialogueID(), e.sentence());
    } else {
        _speechEngine->StartListening(e.dialogueID());
    }
}

void SpeechController::OnStopListening(Events::StopListeningEvent& e) {
    if (!_speechEngine) return;
    _speechEngine->StopListening();
    // Keeps step with the engine's own count of StopListening calls, the number its delivery
    // notice carries.
    ++_stopsRequested;
    // Has to be set during the publish, because the publisher reads the mark once Publish returns.
    if (_speechEngine->ReportsAfterStop()) e.SetReportsFollow(true);
}

// The text must be a whole number to count: "2x" changes nothing. The maximum keeps a late, lower
// notice from taking the count back. With three stops requested, notice "2" raises the delivered
// count to 2 and is only logged, while "3" also publishes the event.
void SpeechController::ReceivedReportsDelivered(const std::string& stop) {
    long number = 0;
    const auto [end, error] = std::from_chars(stop.data(), stop.data() + stop.size(), number);
    if (error == std::errc() && end == stop.data() + stop.size()) _stopsDelivered = std::max(_stopsDelivered, number);
    if (stop != std::to_string(_stopsRequested)) {
        // A stop before the latest one (listening stopped while the engine was
        // still starting): the reports awaited are still to come.
        Log::Info("SpeechController: reports of stop " + stop + " delivered; waiting for those of stop " +
                  std::to_string(_stopsRequested));
        return;
    }
    if (_bus) _bus->Publish(Events::SpeechReportsDeliveredEvent());
}

// A report is stale while a stop made before the current listening period is still undelivered. If
// listening began after stop 2 and only stop 1 has been delivered, 1 < 2 and the report is
// dropped; once notice "2" arrives, reports pass. Engines that report before StopListening returns
// skip this test.
bool SpeechController::StaleReport(const char* what, const std::string& text) {
    if (!_speechEngine || !_speechEngine->ReportsAfterStop() || _stopsDelivered >= _stopsBeforeListening) return false;
    Log::Info(std::string("SpeechController: ") + what + " \"" + text + "\" of an earlier line dropped (stop " +
              std::to_string(_stopsBeforeListening) + " not yet delivered)");
    return true;
}

void SpeechController::Report(const std::string& wordIndex, bool isCorrect) {
    if (StaleReport(isCorrect ? "correct word" : "incorrect word", wordIndex)) return;
    const std::optional<std::int32_t> index = ParseWordIndex(wordIndex);
    // Text that yields no word index is dropped without an event.
    if (!index || !_bus) return;
    _bus->Publish(Events::ReceivedSpokenWordEvent(*index, isCorrect));
}

void SpeechController::ReceivedCorrectWordIndex(const std::string& wordIndex) { Report(wordIndex, true); }

void SpeechController::ReceivedInCorrectWordIndex(const std::string& wordIndex) { Report(wordIndex, false); }

void SpeechController::ReceivedRealtimeSpeechResult(const std::string& result) {
    if (StaleReport("transcript", result)) return;
    if (_bus) _bus->Publish(Events::HeardRealtimeSpeechEvent(result));
}

// True means only that an engine was there to take the words, not that it recognised them.
bool SpeechController::Say(const std::string& text) {
    if (!_speechEngine) {
        Log::Warning("SpeechController: no speech engine to hear \"" + text + "\"");
        return false;
    }
    _speechEngine->Say(text);
    return true;
}

void SpeechController::WaitForEngine() {
    if (_speechEngine) _speechEngine->WaitUntilIdle();
}

bool SpeechController::SayWav(const std::string& path) {
    if (!_speechEngine) {
        Log::Warning("SpeechController: no speech engine to hear the recording " + path);
        return false;
    }
    // Unlike Say, passes on the engine's own answer, which is false when it cannot take
    // recordings.
    return _speechEngine->SayRecording(path);
}

}  // namespace Vell::Controllers
