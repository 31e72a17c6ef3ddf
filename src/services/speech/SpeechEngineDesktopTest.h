#pragma once
// The development desktop's engine: listening shows the typed-speech input
// (ShowSpeechTestInput) and stopping hides it (HideSpeechTestInput); nothing
// else, and no word reports.
#include "services/speech/ISpeechEngine.h"

namespace Vell::Events {
class EventController;
}

namespace Vell::Controllers {

class SpeechEngineDesktopTest : public ISpeechEngine {
public:
    explicit SpeechEngineDesktopTest(Events::EventController& bus) : _bus(bus) {}

    void Initialise() override {}
    void CreateLanguageModel(const std::string&, const std::vector<std::string>&, std::int32_t) override {}
    void SetCurrentLanguageModel(const std::string&) override {}
    void StartListening(const std::string& dialogueID) override;
    void StopListening() override;
    void ResetDialogues() override {}
    void Shutdown() override {}
    void Say(const std::string& text) override;
    bool SayRecording(const std::string& path) override;

private:
    Events::EventController& _bus;
};

}  // namespace Vell::Controllers
