/*
 * Stands in as an engine that does nothing but log, so that the controller can make the same calls
 * as on a supported machine. It keeps no state and needs no order of calls.
 */
#include "services/audio/AudioEngineNone.h"

#include "engine/log/Log.h"

namespace Vell::Controllers {
namespace {
void NotSupported() { Engine::Log::Info("Device not supported, using no AudioEngine."); }
}  // namespace

void AudioEngineNone::Initialise() { NotSupported(); }
void AudioEngineNone::Shutdown() { NotSupported(); }
bool AudioEngineNone::Play(const std::string& path) {
    Engine::Log::Info("Play audio: " + path);
    // No error, so the controller does not start its delayed skip to the next line.
    return false;
}
void AudioEngineNone::Preload(const std::string&) { NotSupported(); }
void AudioEngineNone::Stop(const std::string&) { NotSupported(); }
void AudioEngineNone::Pause(const std::string&) { NotSupported(); }
void AudioEngineNone::Resume(const std::string&) { NotSupported(); }
void AudioEngineNone::JumpTo(float) { NotSupported(); }
void AudioEngineNone::UnloadDialogueAudio() { NotSupported(); }
void AudioEngineNone::FadeOut() { NotSupported(); }
void AudioEngineNone::PauseCurrentDialogue() { NotSupported(); }
void AudioEngineNone::PlayCurrentDialogue() { NotSupported(); }
void AudioEngineNone::SetAudioFileLengths(const std::string&) { NotSupported(); }
float AudioEngineNone::GetAudioFileLength(const std::string&) {
    NotSupported();
    // The interface uses 0 for an unavailable length, so callers need no special case for this
    // engine.
    return 0.0f;
}
void AudioEngineNone::AEcallback_SentenceAudioDidFinishPlayback() { NotSupported(); }
void AudioEngineNone::DebugEngine() { NotSupported(); }

}  // namespace Vell::Controllers
