/*
 * Turns pointer events into the button's events, with _pressTaken linking an accepted press to its
 * release.
 */
#include "engine/ui/Button.h"

namespace Vell::Engine {

void Button::Press() {
    if (!IsInteractable()) return;
    _onClick.Invoke();
    _clicks.OnNext(Rx::Unit{});
}

void Button::OnPointerDown(const PointerEventData& event) {
    if (!IsInteractable()) return;
    Selectable::OnPointerDown(event);
    _pressTaken = true;
    _onPress.Invoke();
}

void Button::OnPointerUp(const PointerEventData& event) {
    Selectable::OnPointerUp(event);
    if (!_pressTaken) return;
    // Cleared before the listeners run, so a nested pointer-up raises no second release.
    _pressTaken = false;
    _onRelease.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

}  // namespace Vell::Engine
