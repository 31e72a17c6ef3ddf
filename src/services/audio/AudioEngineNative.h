#pragma once
// The audio engine of a learner's app: plays dialogue lines with our own music
// players and effects with our own sound pool (engine/media/playback).
//
// Dialogue lines slide through at most MAX_PLAYER_COUNT loaded players: a
// preload queues a line and loads it when two or fewer are loaded; when a line
// finishes, the player of the line that finished before it is released and the
// next queued line is loaded. "Silence_<n>seconds" paths wait n seconds on the
// game clock instead of playing. Six effects are loaded at Initialise;
// background music is never loaded.
//
// A component beside AudioController, so that it can run timed tasks; it shuts
// down when it is destroyed. The audio system and the bus must outlive it.
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "services/audio/IAudioEngine.h"

namespace Vell::Engine {
class AudioSystem;
class SoundPool;
}  // namespace Vell::Engine

namespace Vell::Events {
class EventController;
}

namespace Vell::Controllers {

class AudioEngineNative : public Engine::Component, public IAudioEngine {
public:
    static constexpr int MAX_PLAYER_COUNT = 3;
    static constexpr int kSoundPoolStreams = 3;

    AudioEngineNative(Events::EventController& bus, Engine::AudioSystem& audio);
    ~AudioEngineNative() override;

    void Initialise() override;
    void Shutdown() override;
    bool Play(const std::string& path) override;
    void Preload(const std::string& path) override;
    void Stop(const std::string& path) override;
    void Pause(const std::string& path) override;
    void Resume(const std::string& path) override;
    void JumpTo(float seconds) override;
    void UnloadDialogueAudio() override;
    void FadeOut() override {}
    void PauseCurrentDialogue() override;
    void PlayCurrentDialogue() override;
    void SetAudioFileLengths(const std::string& path) override;
    float GetAudioFileLength(const std::string& path) override;
    void AEcallback_SentenceAudioDidFinishPlayback() override {}
    void DebugEngine() override;

    // State, for diagnostics and tests.
    const std::map<int, std::string>& PreloadedFiles() const { return preloadedFiles; }
    const std::deque<std::string>& AudioFiles() const { return audioFiles; }
    const std::map<int, std::string>& FxFiles() const { return fxFiles; }
    int CurrentDialogueID() const { return currentDialogueID; }
    int LastFileIDPlayed() const { return lastFileIDPlayed; }
    int DialoguesPlayed() const { return dialoguesPlayed; }
    Engine::SoundPool* GetSoundPool() const { return _soundPool.get(); }

protected:
    void OnDestroy() override;

private:
    static bool Refused(const std::string& path);
    void LoadDialogue(const std::string& path);
    void StartPlayer(int id);
    void PlaybackFinishedCallback(int fileID);
    void LogPreloadedFiles(const std::string& heading) const;
    int FindDialogue(const std::string& path) const;
    Engine::Task Silence(double seconds);

    Events::EventController& _bus;
    Engine::AudioSystem& _audio;
    std::unique_ptr<Engine::SoundPool> _soundPool;
    bool _initialised = false;

    const std::string fileExt = ".m4a";
    std::deque<std::string> audioFiles;
    std::map<int, std::string> preloadedFiles;
    std::map<int, std::string> fxFiles;
    int currentDialogueID = 0;
    int lastFileIDPlayed = -1;
    int dialoguesPlayed = 0;
    int playersLoaded = 0;
    int playersReleased = 0;
    int successfullyLoadedFiles = 0;
};

}  // namespace Vell::Controllers
