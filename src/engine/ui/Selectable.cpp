/*
 * Keeps a graphic's tint in step with the control's pressed and interactable state. State changes
 * end in RefreshTint, which Update also calls to pick up canvas group changes that are not
 * reported here.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace Vell::Engine {

void Selectable::Awake() {
    if (_targetGraphic) _target = Weak<Graphic>(_targetGraphic);
    RefreshTint();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    // The old graphic goes back to white, or it would keep the tint of its last state.
    if (Graphic* old = _target.Get()) old->SetStateTint(Color::White());
    _targetGraphic = graphic;
    _target = Weak<Graphic>(graphic);
    RefreshTint();
}

void Selectable::OnDisable() {
    _pressed = false;
    RefreshTint();
}

void Selectable::SetInteractable(bool value) {
    _interactable = value;
    if (!value) _pressed = false;
    RefreshTint();
}

bool Selectable::IsInteractable() const {
    return _interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(Owner());
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    _pressed = true;
    RefreshTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    _pressed = false;
    RefreshTint();
}

void Selectable::RefreshTint() {
    Graphic* target = _target.Get();
    if (!target && !_targetGraphic) {
        // No target named: the first graphic on the object (it may have been added after this).
        target = Owner().GetComponent<Graphic>();
        _target = Weak<Graphic>(target);
    }
    // A named target that has been destroyed ends up here: the raw field is still set, so no other
    // graphic is taken in its place. That field is only tested for null, never followed.
    if (!target) return;
    if (!_interactable || !CanvasGroup::AllowsInteraction(Owner())) {
        target->SetStateTint(_colors.disabledColor);
    } else if (_pressed) {
        target->SetStateTint(_colors.pressedColor);
    } else {
        target->SetStateTint(_colors.normalColor);
    }
}

}  // namespace Vell::Engine
