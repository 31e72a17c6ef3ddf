#pragma once
// What the audio service asks of an audio engine. All calls on the main thread.
#include <string>

namespace Vell::Controllers {

class IAudioEngine {
public:
    virtual ~IAudioEngine() = default;

    virtual void Initialise() = 0;
    virtual void Shutdown() = 0;
    // Starts a clip. True means the clip failed to play (an error flag).
    virtual bool Play(const std::string& path) = 0;
    virtual void Preload(const std::string& path) = 0;
    // Stops a clip and rewinds it.
    virtual void Stop(const std::string& path) = 0;
    virtual void Pause(const std::string& path) = 0;
    virtual void Resume(const std::string& path) = 0;
    // Moves the current dialogue line's position.
    virtual void JumpTo(float seconds) = 0;
    virtual void UnloadDialogueAudio() = 0;
    virtual void FadeOut() = 0;
    virtual void PauseCurrentDialogue() = 0;
    virtual void PlayCurrentDialogue() = 0;
    virtual void SetAudioFileLengths(const std::string& path) = 0;
    // Seconds; 0 when the length is unavailable.
    virtual float GetAudioFileLength(const std::string& path) = 0;
    virtual void AEcallback_SentenceAudioDidFinishPlayback() = 0;
    virtual void DebugEngine() = 0;
};

}  // namespace Vell::Controllers
