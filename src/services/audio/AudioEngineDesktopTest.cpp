/*
 * Answers each engine call with a log line that names the method, plus the path or the seconds if
 * the call carries one. It holds no state: nothing has to be initialised or preloaded first, the
 * calls may come in any order, and pausing or stopping a clip that was never played is just
 * another line in the log.
 */
#include "services/audio/AudioEngineDesktopTest.h"

#include "engine/log/Log.h"
#include "services/audio/AudioText.h"

namespace Vell::Controllers {

using Engine::Log;

void AudioEngineDesktopTest::Initialise() { Log::Info("AudioEngineDesktopTest Initialise()"); }
void AudioEngineDesktopTest::Shutdown() { Log::Info("AudioEngineDesktopTest Shutdown()"); }
bool AudioEngineDesktopTest::Play(const std::string& path) {
    Log::Info("AudioEngineDesktopTest Play(): " + path);
    // False means no error, although nothing is heard. True would make the controller treat each
    // clip as failed and skip past it after 1 second.
    return false;
}
void AudioEngineDesktopTest::Preload(const std::string& path) { Log::Info("AudioEngineDesktopTest Preload(): " + path); }
void AudioEngineDesktopTest::Stop(const std::string& path) { Log::Info("AudioEngineDesktopTest Stop(): " + path); }
void AudioEngineDesktopTest::Pause(const std::string& path) { Log::Info("AudioEngineDesktopTest Pause(): " + path); }
void AudioEngineDesktopTest::Resume(const std::string& path) { Log::Info("AudioEngineDesktopTest Resume(): " + path); }
void AudioEngineDesktopTest::JumpTo(float seconds) {
    // FormatSeconds gives the shortest form: 3.99 logs as "3.99 secs", where std::to_string would
    // give 3.990000.
    Log::Info("AudioEngineDesktopTest JumpTo(): " + FormatSeconds(seconds) + " secs");
}
void AudioEngineDesktopTest::UnloadDialogueAudio() { Log::Info("AudioEngineDesktopTest UnloadDialogueAudio()"); }
void AudioEngineDesktopTest::FadeOut() { Log::Info("AudioEngineDesktopTest FadeOut()"); }
void AudioEngineDesktopTest::PauseCurrentDialogue() { Log::Info("AudioEngineDesktopTest PauseCurrentDialogue()"); }
void AudioEngineDesktopTest::PlayCurrentDialogue() { Log::Info("AudioEngineDesktopTest PlayCurrentDialogue()"); }
void AudioEngineDesktopTest::SetAudioFileLengths(const std::string& path) {
    Log::Info("AudioEngineDesktopTest SetAudioFileLengths(): " + path);
}
float AudioEngineDesktopTest::GetAudioFileLength(const std::string& path) {
    Log::Info("AudioEngineDesktopTest GetAudioFileLength(): " + path);
    // 0 is the interface's answer for a length that is unavailable.
    return 0.0f;
}
void AudioEngineDesktopTest::AEcallback_SentenceAudioDidFinishPlayback() {
    Log::Info("AudioEngineDesktopTest AEcallback_SentenceAudioDidFinishPlayback()");
}
void AudioEngineDesktopTest::DebugEngine() { Log::Info("AudioEngineDesktopTest DebugEngine()"); }

}  // namespace Vell::Controllers
