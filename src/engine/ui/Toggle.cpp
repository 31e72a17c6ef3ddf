/*
 * Keeps an on/off value and its check mark in step: clicks go through SetIsOn, which leaves the
 * storing to SetIsOnWithoutNotify and then raises the notifications.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"

namespace Vell::Engine {

void Toggle::Awake() {
    Selectable::Awake();
    _checkmark = Weak<Graphic>(_graphic);
    ShowGraphic();
}

void Toggle::SetGraphic(Graphic* graphic) {
    _graphic = graphic;
    _checkmark = Weak<Graphic>(graphic);
    ShowGraphic();
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    _isOn = value;
    ShowGraphic();
}

void Toggle::SetIsOn(bool value) {
    if (value == _isOn) return;
    SetIsOnWithoutNotify(value);
    // Value and mark are already updated here, so a listener reading IsOn sees the new state.
    _onValueChanged.Invoke(value);
    _changes.OnNext(value);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    SetIsOn(!_isOn);
}

void Toggle::ShowGraphic() {
    if (Graphic* mark = _checkmark.Get()) mark->SetEnabled(_isOn);
}

}  // namespace Vell::Engine
