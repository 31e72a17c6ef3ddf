#pragma once
// The calls a speech plug-in accepts. A plug-in lives on one serial worker
// thread: it is constructed there and every call below runs there, in the
// order the calls were made.
#include <optional>
#include <string>

namespace Vell::Recognizer {

class ISpeechPlugin {
public:
    virtual ~ISpeechPlugin() = default;
    // Starts a listening period for the sentence given as a recognition
    // context (the sentence's words separated by spaces, any leading space
    // ignored), or for no sentence (none: the period produces no reports).
    // A period still running is abandoned without further reports.
    virtual void StartListening(const std::optional<std::string>& context) = 0;
    // Ends the period; the remaining verdicts are reported before returning.
    virtual void StopListening() = 0;
    // Ends any period without reports and releases the audio input.
    virtual void Shutdown() = 0;
    // The learner "says" these words by typing them: judged against the
    // current period's sentence, or the next period's when none is running.
    virtual void Say(const std::string& text) = 0;
    // Does whatever work is due (decoding audio that has arrived). The worker
    // calls it while no call is waiting.
    virtual void Pump() {}
    virtual bool Listening() const = 0;
};

}  // namespace Vell::Recognizer
