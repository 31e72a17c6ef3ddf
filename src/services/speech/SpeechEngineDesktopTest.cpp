/*
 * Turns listening requests into bus events that carry neither dialogue ID nor sentence, and
 * refuses spoken or typed test input with a log line.
 */
#include "services/speech/SpeechEngineDesktopTest.h"

#include "engine/log/Log.h"
#include "services/events/EventController.h"
#include "services/events/SpeechEvents.h"

namespace Vell::Controllers {

void SpeechEngineDesktopTest::StartListening(const std::string&) { _bus.Publish(Events::ShowSpeechTestInput()); }

void SpeechEngineDesktopTest::StopListening() { _bus.Publish(Events::HideSpeechTestInput()); }

void SpeechEngineDesktopTest::Say(const std::string&) {
    Engine::Log::Info("SpeechEngineDesktopTest: typed words are not judged by the desktop test engine");
}

bool SpeechEngineDesktopTest::SayRecording(const std::string& path) {
    Engine::Log::Warning("SpeechEngineDesktopTest: the desktop test engine cannot hear the recording " + path);
    // False tells the caller that the recording was not taken; Say has no result, so its log line
    // is the only sign.
    return false;
}

}  // namespace Vell::Controllers
