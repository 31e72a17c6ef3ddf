#pragma once
// Base of the controls the learner works with (button, toggle, slider, input
// field): the interactable flag and the colour tint of its target graphic.
//
// A selectable is interactable when its own flag is set, it is active and
// enabled, and no canvas group above it forbids interaction. Its target
// graphic (by default the first graphic on its object) is tinted by state:
// normal, pressed (while the pointer is held on it) or disabled; the tint is
// applied at once (no fade) and refreshed every frame, so a canvas group
// switched off shows at the next frame.
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Object.h"
#include "engine/core/Types.h"
#include "engine/ui/PointerEvents.h"

namespace Vell::Engine {

class Graphic;

struct ColorBlock {
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    static void Describe(StructDescriber<ColorBlock>& d) {
        d.Field("normalColor", &ColorBlock::normalColor)
            .Field("pressedColor", &ColorBlock::pressedColor)
            .Field("disabledColor", &ColorBlock::disabledColor);
    }
};

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool value);
    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }

    Graphic* TargetGraphic() const { return _target.Get(); }
    void SetTargetGraphic(Graphic* graphic);

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;

    // Sets the target graphic's tint for the current state.
    void RefreshTint();
    const ColorBlock& Colors() const { return _colors; }
    void SetColors(const ColorBlock& colors) {
        _colors = colors;
        RefreshTint();
    }

protected:
    friend void RegisterUiComponents();
    bool _interactable = true;
    Graphic* _targetGraphic = nullptr;
    ColorBlock _colors;

    void Awake() override;
    void Update() override { RefreshTint(); }
    void OnDisable() override;

    bool _pressed = false;
    Weak<Graphic> _target;  // from _targetGraphic; null once that graphic is destroyed
};

}  // namespace Vell::Engine
