#pragma once
// The engine for machines without audio support: every request only logs
// "Device not supported, using no AudioEngine." (Play logs the path instead
// and reports no error).
#include "services/audio/IAudioEngine.h"

namespace Vell::Controllers {

class AudioEngineNone : public IAudioEngine {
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
