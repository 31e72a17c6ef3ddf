/*
 * Shows and hides its own object on bus events and publishes whatever is submitted in the input
 * field. Awake subscribes while the object is still active and then hides it, so the bus events
 * are what bring it back. The submit listener follows the current field: ListenToField is called
 * again at each point where the field may have been set or changed.
 */
#include "services/speech/SpeechTester.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/ui/InputField.h"
#include "services/events/EventController.h"
#include "services/events/SpeechEvents.h"

namespace Vell::Controllers {

void SpeechTester::Awake() {
    if (!_bus) _bus = Events::EventController::Instance(GetWorld());
    // Only a top-level object can survive scene changes: take the root.
    Engine::GameObject* root = &Owner();
    while (root->Parent()) root = root->Parent();
    GetWorld().DontDestroyOnLoad(*root);
    if (_bus) {
        _bus->SubscribeScoped(this, &SpeechTester::OnShowSpeechTestInput).AddTo(Disposables());
        _bus->SubscribeScoped(this, &SpeechTester::OnHideSpeechTestInput).AddTo(Disposables());
    } else {
        Engine::Log::Error("SpeechTester: no event bus");
    }
    ListenToField();
    Owner().SetActive(false);
}

void SpeechTester::Start() { ListenToField(); }

void SpeechTester::SetInputField(Engine::InputField* field) {
    _inputField = field;
    ListenToField();
}

void SpeechTester::ListenToField() {
    // An unchanged field keeps its one listener, so repeated calls do not make a single Return
    // submit twice.
    if (_listenedField.Get() == _inputField) return;
    _submitListener.Dispose();
    _listenedField = _inputField;
    if (_inputField) _submitListener = _inputField->OnSubmit().AddListener([this](const std::string&) { Submit(); });
}

void SpeechTester::OnDestroy() {
    _submitListener.Dispose();
    _listenedField = nullptr;
}

void SpeechTester::OnShowSpeechTestInput(Events::ShowSpeechTestInput&) {
    // The object is activated before its field is given the focus.
    Owner().SetActive(true);
    ListenToField();
    if (auto* field = _listenedField.Get()) field->ActivateInputField();
}

void SpeechTester::OnHideSpeechTestInput(Events::HideSpeechTestInput&) { Owner().SetActive(false); }

void SpeechTester::Submit() {
    ListenToField();
    Engine::InputField* field = _listenedField.Get();
    if (!field) {
        Engine::Log::Error("SpeechTester: no input field");
        return;
    }
    const std::string text = field->Text();
    if (_bus) _bus->Publish(Events::HeardSpeechEvent(text));
    // The field is fetched again through the weak handle because a subscriber to the event may
    // have destroyed it.
    if (auto* still = _listenedField.Get()) still->SetText("");
}

}  // namespace Vell::Controllers
