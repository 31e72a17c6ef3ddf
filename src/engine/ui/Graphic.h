#pragma once
// Base of every visible UI component: a colour, whether it catches pointer
// hits, and how it adds itself to the frame's draw list. The canvas calls
// Populate for each active graphic in tree order (parents before children,
// siblings in order), passing the object's screen rectangle in canvas units
// and the alpha inherited from canvas groups above it.
#include "engine/core/Component.h"
#include "engine/core/Types.h"
#include "engine/render/DrawList.h"

namespace Vell::Engine {

class Graphic : public Component {
public:
    const Color& GetColor() const { return _color; }
    void SetColor(const Color& color) { _color = color; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool value) { _raycastTarget = value; }

    virtual void Populate(DrawList& list, const Rect& rect, float alpha) = 0;

protected:
    Color _color = Color::White();
    bool _raycastTarget = true;
};

}  // namespace Vell::Engine
