#pragma once
// Base of every visible UI component: a colour, whether it catches pointer
// hits, and how it adds itself to the frame's draw list. The canvas calls
// Populate for each active graphic in tree order (parents before children,
// siblings in order, components in order), passing the object's screen
// rectangle in canvas units and the alpha inherited from canvas groups above it.
//
// Rotation and scale: `rect` is the object's rectangle scaled by its own and
// its ancestors' scale, before rotation. Just before Populate the canvas
// stores the rotation (degrees counter-clockwise about Placement().pivot,
// relative to `rect`) and the accumulated scale; a graphic that can rotate
// passes them on to its draw commands.
//
// Selectables (buttons, toggles, ...) tint their target graphic by state
// (pressed, disabled); Tinted() applies that tint and the inherited alpha, and
// every Populate should colour its commands through it.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Types.h"
#include "engine/render/DrawList.h"

namespace Vell::Engine {

struct GraphicPlacement {
    float rotation = 0;         // degrees, counter-clockwise, about pivot
    Vector2 pivot{0.5f, 0.5f};  // 0..1 within the rect passed to Populate
    Vector2 scale{1, 1};        // accumulated scale of the object
};

class Graphic : public Component {
public:
    const Color& GetColor() const { return _color; }
    void SetColor(const Color& color) { _color = color; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool value) { _raycastTarget = value; }

    // The multiplier a selectable applies for its state (white: none).
    const Color& StateTint() const { return _stateTint; }
    void SetStateTint(const Color& tint) { _stateTint = tint; }

    // Set by the canvas right before Populate.
    const GraphicPlacement& Placement() const { return _placement; }
    void SetPlacement(const GraphicPlacement& placement) { _placement = placement; }

    // colour x state tint, its alpha also multiplied by alpha.
    Color Tinted(const Color& color, float alpha) const {
        return {color.r * _stateTint.r, color.g * _stateTint.g, color.b * _stateTint.b,
                color.a * _stateTint.a * alpha};
    }

    virtual void Populate(DrawList& list, const Rect& rect, float alpha) = 0;

    // Registers the fields every graphic has: "color" and "raycastTarget".
    //   Graphic::DescribeGraphicFields(registry.Register<MyLabel>("MyLabel")).Field(...);
    template <class T>
    static ComponentDescriber<T>& DescribeGraphicFields(ComponentDescriber<T>& describer) {
        return describer.Field("color", &Graphic::_color).Field("raycastTarget", &Graphic::_raycastTarget);
    }
    template <class T>
    static ComponentDescriber<T> DescribeGraphicFields(ComponentDescriber<T>&& describer) {
        describer.Field("color", &Graphic::_color).Field("raycastTarget", &Graphic::_raycastTarget);
        return describer;
    }

protected:
    Color _color = Color::White();
    bool _raycastTarget = true;
    Color _stateTint = Color::White();
    GraphicPlacement _placement;
};

}  // namespace Vell::Engine
