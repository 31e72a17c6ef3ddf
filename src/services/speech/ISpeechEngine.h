#pragma once
// What the speech service asks of its engine. All calls come from the main
// thread, in the order the service makes them.
#include <cstdint>
#include <string>
#include <vector>

namespace Vell::Controllers {

class ISpeechEngine {
public:
    virtual ~ISpeechEngine() = default;

    virtual void Initialise() = 0;
    virtual void CreateLanguageModel(const std::string& model_ID, const std::vector<std::string>& sentences,
                                     std::int32_t num_sentences) = 0;
    virtual void SetCurrentLanguageModel(const std::string& model_ID) = 0;
    virtual void StartListening(const std::string& dialogueID) = 0;
    // The same, naming the whole sentence meant. Lines that begin alike share
    // a key; the sentence decides between them. Engines that judge nothing
    // may ignore it.
    virtual void StartListening(const std::string& dialogueID, const std::string& sentence) {
        (void)sentence;
        StartListening(dialogueID);
    }
    virtual void StopListening() = 0;
    // True when the reports of a stopped period arrive after StopListening
    // returns; the engine then posts ReportsDeliveredMessage to the service's
    // object once the last of them has been posted, with the number of the
    // stop it concludes (the engine's StopListening calls counted from 1),
    // so that a late notice of an earlier stop is not taken for the latest.
    virtual bool ReportsAfterStop() const { return false; }
    static constexpr const char* ReportsDeliveredMessage = "ReceivedReportsDelivered";
    virtual void ResetDialogues() = 0;
    virtual void Shutdown() = 0;

    // The script driver's "say" (typed words) and "say_wav" (a recording fed
    // as microphone input), for the current or next listening period.
    // Engines that cannot take them log it; SayRecording returns false then.
    virtual void Say(const std::string& text) = 0;
    virtual bool SayRecording(const std::string& path) = 0;
    // Blocks until the engine has carried out every call made so far and
    // posted their reports. Runs whose frames do not follow the wall clock
    // (scripted headless runs) call it each frame, so that a recogniser
    // working in real time keeps up with game time.
    virtual void WaitUntilIdle() {}
};

}  // namespace Vell::Controllers
