/*
 * Connects audio events on the bus to one of three audio engines. Awake registers the controller
 * as the world's single instance and settles the engine kind; Start creates the engine and
 * subscribes the handlers, which pass each request on. The end of a sentence, or a failed play
 * after a short wait, is published as AudioFinishedPlayingEvent. _audioEngine may be null, before
 * Start, after a failed setup or after the audio system shuts down, so its users check it.
 */
#include "services/audio/AudioController.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/media/playback/AudioSystem.h"
#include "services/audio/AudioEngineDesktopTest.h"
#include "services/audio/AudioEngineNative.h"
#include "services/audio/AudioEngineNone.h"
#include "services/events/AudioEvents.h"
#include "services/events/EventController.h"

namespace Vell::Controllers {

using Engine::Log;

// Exact, case-sensitive match and the inverse of ToString; any other text gives nullopt, leaving
// the fallback to the caller.
std::optional<AudioEngineKind> ParseAudioEngineKind(std::string_view text) {
    if (text == "native") return AudioEngineKind::Native;
    if (text == "desktop-test") return AudioEngineKind::DesktopTest;
    if (text == "none") return AudioEngineKind::None;
    return std::nullopt;
}

const char* ToString(AudioEngineKind kind) {
    switch (kind) {
        case AudioEngineKind::Native: return "native";
        case AudioEngineKind::DesktopTest: return "desktop-test";
        case AudioEngineKind::None: return "none";
    }
    return "native";
}

// Native is only a default here: with _kindGiven false, Awake may replace it from the world's
// settings. A kind passed to the other constructor is kept.
AudioController::AudioController() : _kind(AudioEngineKind::Native), _kindGiven(false) {}
AudioController::AudioController(AudioEngineKind kind, AudioServices services)
    : _kind(kind), _kindGiven(true), _services(services) {}

AudioController::~AudioController() {
    _registration.Dispose();
}

AudioController* AudioController::Instance(Engine::World& world) {
    return world.Services().TryGet<AudioController>();
}

void AudioController::Awake() {
    Engine::World& world = GetWorld();
    // The first controller registered in a world stays. A later one destroys its whole owner
    // object and returns before registering itself or its message.
    if (AudioController* live = Instance(world); live && live != this) {
        world.Destroy(&Owner());
        return;
    }
    _registration = world.Services().SetScoped<AudioController>(*this);
    if (!_kindGiven) {
        if (auto* settings = world.Services().TryGet<AudioControllerSettings>()) _kind = settings->EngineKind;
    }
    // The callback is found by this name, so the text must match what the sender uses.
    RegisterMessage("AEcallback_SentenceAudioDidFinishPlayback",
                    [this](const std::string& result) { AEcallback_SentenceAudioDidFinishPlayback(result); });
}

void AudioController::Start() {
    // Keeps a controller that Awake turned away from creating a second engine and handling every
    // event twice.
    if (Instance(GetWorld()) != this) return;
    // Services given to the constructor win; the world's own are the fallback.
    _bus = _services.bus ? _services.bus : Events::EventController::Instance(GetWorld());
    Engine::AudioSystem* audio =
        _services.audio ? _services.audio : GetWorld().Services().TryGet<Engine::AudioSystem>();
    switch (_kind) {
        case AudioEngineKind::Native:
            // The native engine needs both the bus and the audio system. Without either one
            // _audioEngine stays null and the error below is logged.
            if (_bus && audio) {
                // The engine becomes a component of the owner object, so _audioEngine only points
                // to it. The other two kinds are owned through _ownedEngine.
                _audioEngine = &Owner().AddComponent<AudioEngineNative>(*_bus, *audio);
                _audioSystem = audio;
                audio->AddShutdownListener([this] { OnAudioSystemShutdown(); }).AddTo(Disposables());
            }
            break;
        case AudioEngineKind::DesktopTest:
            _ownedEngine = std::make_unique<AudioEngineDesktopTest>();
            _audioEngine = _ownedEngine.get();
            break;
        case AudioEngineKind::None:
            _ownedEngine = std::make_unique<AudioEngineNone>();
            _audioEngine = _ownedEngine.get();
            break;
    }
    if (!_audioEngine) {
        Log::Error("Could not initialise audio engine!");
    } else {
        _audioEngine->Initialise();
    }
    // Checked after the engine is set up, so GetAudioFileLength still works without a bus, but
    // nothing is subscribed.
    if (!_bus) {
        Log::Error("AudioController: no event bus; audio requests cannot arrive");
        return;
    }
    // The handlers are bound to this object, so the scoped subscriptions are kept in its own bag.
    auto& bag = Disposables();
    bag.Add(_bus->SubscribeScoped(Events::EventDelegate<Events::PlayAudioEvent>(this, &AudioController::OnPlayAudio)));
    bag.Add(_bus->SubscribeScoped(Events::EventDelegate<Events::PreloadAudioEvent>(this, &AudioController::OnPreloadAudio)));
    bag.Add(_bus->SubscribeScoped(Events::EventDelegate<Events::StopAudioEvent>(this, &AudioController::OnStopAudio)));
    bag.Add(_bus->SubscribeScoped(Events::EventDelegate<Events::PauseAudioEvent>(this, &AudioController::OnPauseAudio)));
    bag.Add(_bus->SubscribeScoped(Events::EventDelegate<Events::ResumeAudioEvent>(this, &AudioController::OnResumeAudio)));
    bag.Add(_bus->SubscribeScoped(Events::EventDelegate<Events::JumpToTimeEvent>(this, &AudioController::OnJumpToTime)));
    bag.Add(_bus->SubscribeScoped(
        Events::EventDelegate<Events::PauseCurrentDialogueEvent>(this, &AudioController::OnPauseCurrentDialogue)));
    bag.Add(_bus->SubscribeScoped(
        Events::EventDelegate<Events::PlayCurrentDialogueEvent>(this, &AudioController::OnPlayCurrentDialogue)));
    bag.Add(_bus->SubscribeScoped(
        Events::EventDelegate<Events::UnloadDialogueAudioEvent>(this, &AudioController::OnUnloadDialogueAudio)));
}

void AudioController::OnDestroy() { _registration.Dispose(); }

// The engine is shut down while the pointer is still set. Afterwards the forwarding handlers do
// nothing, lengths are 0 and a play request takes the failed path.
void AudioController::OnAudioSystemShutdown() {
    Log::Info("AudioController: audio system shut down");
    if (_audioEngine) _audioEngine->Shutdown();
    _audioEngine = nullptr;
    _audioSystem = nullptr;
}

void AudioController::OnPlayAudio(Events::PlayAudioEvent& e) {
    const std::string path = e.AudioClipName();
    // With no engine nothing can play: treated as a failed play so the
    // conversation still moves on.
    e.SetAudioLength(_audioEngine ? _audioEngine->GetAudioFileLength(path) : 0.0f);
    const bool failed = _audioEngine ? _audioEngine->Play(path) : true;
    // Play returns true on failure, not on success.
    if (failed) {
        Log::Warning("Audio playback error - skip this file");
        StartTask(FinishAfterFailedPlay(), "SkipFailedPlay");
    }
}

// Waits one second, then publishes the same event as a normal finish, so listeners waiting for the
// end of the audio are not left hanging.
Engine::Task AudioController::FinishAfterFailedPlay() {
    co_await Engine::WaitForSeconds{1.0};
    if (_bus) _bus->Publish(Events::AudioFinishedPlayingEvent());
}

void AudioController::OnPreloadAudio(Events::PreloadAudioEvent& e) {
    if (_audioEngine) _audioEngine->Preload(e.AudioClipName());
}
void AudioController::OnStopAudio(Events::StopAudioEvent& e) {
    if (_audioEngine) _audioEngine->Stop(e.AudioClipName());
}
void AudioController::OnPauseAudio(Events::PauseAudioEvent& e) {
    if (_audioEngine) _audioEngine->Pause(e.AudioClipName());
}
void AudioController::OnResumeAudio(Events::ResumeAudioEvent& e) {
    if (_audioEngine) _audioEngine->Resume(e.AudioClipName());
}
// Unlike the handlers above, this one names no clip and passes only the time; which audio it
// applies to is up to the engine.
void AudioController::OnJumpToTime(Events::JumpToTimeEvent& e) {
    if (_audioEngine) _audioEngine->JumpTo(e.JumpTime());
}
void AudioController::OnPauseCurrentDialogue(Events::PauseCurrentDialogueEvent&) {
    if (_audioEngine) _audioEngine->PauseCurrentDialogue();
}
void AudioController::OnPlayCurrentDialogue(Events::PlayCurrentDialogueEvent&) {
    if (_audioEngine) _audioEngine->PlayCurrentDialogue();
}
void AudioController::OnUnloadDialogueAudio(Events::UnloadDialogueAudioEvent&) {
    if (_audioEngine) _audioEngine->UnloadDialogueAudio();
}

// Gives 0 without an engine, the same value OnPlayAudio reports in that case.
float AudioController::GetAudioFileLength(const std::string& pathToAudioFile) {
    return _audioEngine ? _audioEngine->GetAudioFileLength(pathToAudioFile) : 0.0f;
}

// Reached through the message registered in Awake. The result text is ignored, so any call counts
// as a finished sentence.
void AudioController::AEcallback_SentenceAudioDidFinishPlayback(const std::string&) {
    Log::Info("AudioController_OnSentenceAudioDidFinishPlayback()");
    if (_bus) _bus->Publish(Events::AudioFinishedPlayingEvent());
}

}  // namespace Vell::Controllers
