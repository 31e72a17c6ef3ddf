#pragma once
// The desktop test engine: logs each request and plays nothing. It never
// reports a completion, so a conversation does not advance by itself.
#include "services/audio/IAudioEngine.h"

namespace Vell::Controllers {

class AudioEngineDesktopTest : public IAudioEngine {
public:
    void Initialise() override;
    void Shutdown() override;
    bool Play(const std::string& path) override;
    void Preload(const std::string& path) override;
    void Stop(const std::string& path) override;
    void Pause(const std::string& path) override;
    void Resume(const std::string& path) override;
    void JumpTo(float seconds) override;
    void UnloadDialogueAudio() override;
    void FadeOut() override;
    void PauseCurrentDialogue() override;
    void PlayCurrentDialogue() override;
    void SetAudioFileLengths(const std::string& path) override;
    float GetAudioFileLength(const std::string& path) override;
    void AEcallback_SentenceAudioDidFinishPlayback() override;
    void DebugEngine() override;
};

}  // namespace Vell::Controllers
