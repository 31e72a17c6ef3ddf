/*
 * Forwards a button's click to a callback together with the data the option carries, looking for a
 * button on its own object when none is set.
 */
#include "effects/OptionButton.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace Vell::UI {

void OptionButton::Start() {
    if (!_buttonScript) _buttonScript = Owner().GetComponent<Engine::Button>();
    if (!_buttonScript) {
        Engine::Log::Error("OptionButton '" + Owner().Name() + "': no button to listen to");
        return;
    }
    // The listener captures this, so it is tied to the component's disposables.
    _buttonScript->OnClick().AddListener([this] { OnPressed(); }).AddTo(Disposables());
}

void OptionButton::OnPressed() {
    // Disabling leaves the click connected; the flag is checked at each press.
    if (_disabled || !OnOptionButtonPressed) return;
    OnOptionButtonPressed(_buttonIndex, _questionLinkedWithThisOption, _cell);
}

}  // namespace Vell::UI
