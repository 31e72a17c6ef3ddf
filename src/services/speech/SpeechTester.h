#pragma once
// The development desktop's typed-speech input. When created it survives
// scene changes, subscribes to ShowSpeechTestInput / HideSpeechTestInput and
// hides itself; shown, it takes the keyboard focus, and Return or keypad
// Enter (which the focused field receives) submits: HeardSpeechEvent with the
// typed text, then the input is emptied. It never unsubscribes while the run
// lasts; it does when destroyed.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Vell::Engine {
class InputField;
}

namespace Vell::Events {
class EventController;
class ShowSpeechTestInput;
class HideSpeechTestInput;
}  // namespace Vell::Events

namespace Vell::Controllers {

class SpeechTester : public Engine::Component {
public:
    SpeechTester() = default;
    // With a bus other than EventController::Instance() (tests).
    explicit SpeechTester(Events::EventController* bus) : _bus(bus) {}

    void SetInputField(Engine::InputField* field);
    Engine::InputField* InputField() const { return _inputField; }

    void OnShowSpeechTestInput(Events::ShowSpeechTestInput& e);
    void OnHideSpeechTestInput(Events::HideSpeechTestInput& e);
    // Publishes HeardSpeechEvent with the input's text and empties the input.
    void Submit();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    friend void RegisterSpeechComponents();
    void ListenToField();

    Engine::InputField* _inputField = nullptr;
    Events::EventController* _bus = nullptr;
    Engine::Weak<Engine::InputField> _listenedField;
    // Its own handle: it moves to a new input field whenever the field changes.
    Engine::Rx::Subscription _submitListener;
};

}  // namespace Vell::Controllers
