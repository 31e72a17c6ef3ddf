#pragma once
// The layout pass, run on a canvas before it is drawn or hit-tested.
//
// Top-down, for each active object below the canvas:
//   1. its controllers' LayoutSelf (a content-size fitter sets its own size)
//   2. its placement is computed
//   3. its controllers' LayoutChildren (layout groups place the children,
//      sliders place their fill and handle)
//   4. the children, recursively
//   5. its controllers' LayoutAfterChildren (scroll rects place their content)
//
// Preferred sizes (what a layout group or fitter asks of an object) come,
// per axis, from the first that gives one: a LayoutElement's preferred value,
// a layout group's size for its children, an ILayoutElement component
// (labels), and else the object's current size.
#include "engine/core/Component.h"
#include "engine/core/Types.h"
#include "engine/ui/RectLayout.h"

namespace Vell::Engine {

class GameObject;

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void LayoutSelf(GameObject&, const Rect& /*parentRect*/) {}
    virtual void LayoutChildren(GameObject&, const Rect& /*rect*/) {}
    virtual void LayoutAfterChildren(GameObject&, const RectPlacement&) {}
};

// Size wishes of one object for the layout groups (negative: none).
class LayoutElement : public Component {
public:
    float PreferredWidth() const { return _preferredWidth; }
    float PreferredHeight() const { return _preferredHeight; }
    bool IgnoreLayout() const { return _ignoreLayout; }
    void SetPreferredWidth(float value) { _preferredWidth = value; }
    void SetPreferredHeight(float value) { _preferredHeight = value; }
    void SetIgnoreLayout(bool value) { _ignoreLayout = value; }

private:
    friend void RegisterUiComponents();
    float _preferredWidth = -1;
    float _preferredHeight = -1;
    bool _ignoreLayout = false;
};

// Lays out object (placed at placement) and everything below it.
void RebuildLayout(GameObject& object, const RectPlacement& placement);

// The preferred size of object inside a parent of layout rectangle parentRect.
Vector2 PreferredSize(const GameObject& object, const Rect& parentRect);

// Whether a layout group counts this child (active, not being destroyed, not ignoring layout).
bool TakesPartInLayout(const GameObject& child);

// Puts child's layout rectangle at rect (in its parent's layout space): top-left anchors, size, pivot kept.
void SetChildRect(GameObject& child, const Rect& parentRect, const Rect& rect);

}  // namespace Vell::Engine
