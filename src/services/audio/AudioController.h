#pragma once
// The audio service: one per run, on a long-lived object. It takes the audio
// requests from the bus and hands them to its engine; after a failed play it
// publishes AudioFinishedPlayingEvent 1 second later (game clock), so that a
// conversation goes on past a line that cannot play.
//
// The engine is chosen by a setting (AudioEngineKind): the native engine of a
// learner's app, the desktop test engine (logs only) or none (logs "Device not
// supported"). A controller made by a scene file takes its kind from its
// world's AudioControllerSettings service (none: native), its bus from
// EventController::Instance(world) and its audio system from the world's
// services. When the audio system shuts down first (as
// it should, before the world), the controller shuts its engine down then and
// carries on without one: plays take the skip path.
//
// Events handled (subscribed at Start, released when destroyed):
// PlayAudioEvent, PreloadAudioEvent, StopAudioEvent, PauseAudioEvent,
// ResumeAudioEvent, JumpToTimeEvent, PauseCurrentDialogueEvent,
// PlayCurrentDialogueEvent, UnloadDialogueAudioEvent.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "services/audio/IAudioEngine.h"

namespace Vell::Engine {
class AudioSystem;
}

namespace Vell::Events {
class EventController;
class PlayAudioEvent;
class PreloadAudioEvent;
class StopAudioEvent;
class PauseAudioEvent;
class ResumeAudioEvent;
class JumpToTimeEvent;
class PauseCurrentDialogueEvent;
class PlayCurrentDialogueEvent;
class UnloadDialogueAudioEvent;
}  // namespace Vell::Events

namespace Vell::Controllers {

enum class AudioEngineKind { Native, DesktopTest, None };

// "native", "desktop-test", "none"; nullopt for anything else.
std::optional<AudioEngineKind> ParseAudioEngineKind(std::string_view text);
const char* ToString(AudioEngineKind kind);

// What the controller works with; null members are looked up in its world when it starts.
struct AudioServices {
    Events::EventController* bus = nullptr;  // null: EventController::Instance(world)
    Engine::AudioSystem* audio = nullptr;    // null: the world's AudioSystem service
};

// A world service: the engine kind of controllers made without arguments
// (the component factory of scene files); the program sets it from its settings.
struct AudioControllerSettings {
    AudioEngineKind EngineKind = AudioEngineKind::Native;
};

class AudioController : public Engine::Component {
public:
    AudioController();
    explicit AudioController(AudioEngineKind kind, AudioServices services = {});
    ~AudioController() override;

    // The one live controller of the world, or null. A second controller
    // waking in the same world removes its own object.
    static AudioController* Instance(Engine::World& world);

    // The engine's answer: seconds, the same value a PlayAudioEvent gets.
    float GetAudioFileLength(const std::string& pathToAudioFile);
    // Entry point for a native engine's message; the text is ignored.
    void AEcallback_SentenceAudioDidFinishPlayback(const std::string& result);

    IAudioEngine* AudioEngine() const { return _audioEngine; }
    AudioEngineKind EngineKind() const { return _kind; }

    void OnPlayAudio(Events::PlayAudioEvent& e);
    void OnPreloadAudio(Events::PreloadAudioEvent& e);
    void OnStopAudio(Events::StopAudioEvent& e);
    void OnPauseAudio(Events::PauseAudioEvent& e);
    void OnResumeAudio(Events::ResumeAudioEvent& e);
    void OnJumpToTime(Events::JumpToTimeEvent& e);
    void OnPauseCurrentDialogue(Events::PauseCurrentDialogueEvent& e);
    void OnPlayCurrentDialogue(Events::PlayCurrentDialogueEvent& e);
    void OnUnloadDialogueAudio(Events::UnloadDialogueAudioEvent& e);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Task FinishAfterFailedPlay();
    void OnAudioSystemShutdown();

    AudioEngineKind _kind;
    bool _kindGiven;  // false: the world's AudioControllerSettings decide at Awake
    AudioServices _services;
    Engine::Rx::Subscription _registration;  // as the world's controller
    Events::EventController* _bus = nullptr;
    IAudioEngine* _audioEngine = nullptr;
    std::unique_ptr<IAudioEngine> _ownedEngine;  // engines that are not components
    Engine::AudioSystem* _audioSystem = nullptr;  // while it lives and the native engine uses it
};

}  // namespace Vell::Controllers
