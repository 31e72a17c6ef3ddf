/*
 * Turns a normalised scroll position into the content's anchored position, and pointer drags into
 * a new normalised position. Measure finds the viewport and content rectangles in one space, and
 * Apply shifts the content by the gap between where it should be and where it is. The layout pass
 * repeats this after the children, so the position holds when the content changes size.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectLayout.h"

namespace Vell::Engine {

void ScrollRect::Awake() {
    // Names only fill fields left empty. The viewport comes first because the content is searched
    // for under it.
    if (!_viewport) _viewport = Owner().FindChild("Viewport");
    if (!_content && _viewport) _content = _viewport->FindChild("Content");
    _viewportRef = Weak<GameObject>(_viewport);
    _contentRef = Weak<GameObject>(_content);
    _horizontalNormalizedPosition = std::clamp(_horizontalNormalizedPosition, 0.0f, 1.0f);
    _verticalNormalizedPosition = std::clamp(_verticalNormalizedPosition, 0.0f, 1.0f);
}

GameObject* ScrollRect::Viewport() const {
    if (GameObject* found = _viewportRef.Get()) return found;
    return Owner().FindChild("Viewport");
}

GameObject* ScrollRect::Content() const {
    if (GameObject* found = _contentRef.Get()) return found;
    GameObject* viewport = Viewport();
    return viewport ? viewport->FindChild("Content") : nullptr;
}

ScrollRect::Extents ScrollRect::Measure() const {
    Extents extents;
    GameObject* viewport = Viewport();
    GameObject* content = Content();
    if (!viewport || !content) return extents;
    // The content's rectangle in the viewport's space: down the chain from the viewport.
    std::vector<const GameObject*> chain;
    for (const GameObject* at = content; at && at != viewport; at = at->Parent()) chain.push_back(at);
    // The chain is empty when content and viewport are the same object, and ends elsewhere when
    // the content is not below the viewport. The extents then stay invalid, and both Apply and
    // OnDrag do nothing.
    if (chain.empty() || chain.back()->Parent() != viewport) return extents;
    extents.view = ResolvePlacement(*viewport).local;
    Rect rect = extents.view;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) rect = ComputeLocalRect((*it)->Rect(), rect);
    extents.content = rect;
    extents.valid = true;
    return extents;
}

void ScrollRect::Apply(const Extents& e) {
    if (!e.valid) return;
    GameObject* content = Content();
    if (!content) return;
    RectTransform& t = content->Rect();
    if (_vertical) {
        float range = std::max(0.0f, e.content.height - e.view.height);
        // With a view 100 high at y 0 and content 300 high, the range is 200: position 1 puts the
        // top at 0, 0.25 at -150 and 0 at -200.
        float top = e.view.y - range * (1 - _verticalNormalizedPosition);
        // Adding the difference moves the rectangle by the same amount whatever its anchors and
        // pivot are, so these need not be known here.
        t.anchoredPosition.y += top - e.content.y;
    }
    if (_horizontal) {
        float range = std::max(0.0f, e.content.width - e.view.width);
        float left = e.view.x - range * _horizontalNormalizedPosition;
        t.anchoredPosition.x += left - e.content.x;
    }
}

void ScrollRect::Reposition() { Apply(Measure()); }

void ScrollRect::LayoutAfterChildren(GameObject&, const RectPlacement&) { Reposition(); }

void ScrollRect::SetNormalizedPosition(Vector2 position) {
    // A NaN or infinite coordinate keeps the current position on that axis.
    float h = std::isfinite(position.x) ? std::clamp(position.x, 0.0f, 1.0f) : _horizontalNormalizedPosition;
    float v = std::isfinite(position.y) ? std::clamp(position.y, 0.0f, 1.0f) : _verticalNormalizedPosition;
    if (h == _horizontalNormalizedPosition && v == _verticalNormalizedPosition) return;
    _horizontalNormalizedPosition = h;
    _verticalNormalizedPosition = v;
    // The content is moved before the event is raised, so handlers see the new state.
    Reposition();
    _onValueChanged.Invoke();
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalizedPosition({value, _verticalNormalizedPosition});
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalizedPosition({_horizontalNormalizedPosition, value});
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {
    _dragging = true;
    _dragStartPosition = NormalizedPosition();
}

void ScrollRect::OnDrag(const PointerEventData& event) {
    if (!_dragging) return;
    Extents e = Measure();
    if (!e.valid) return;
    GameObject* viewport = Viewport();
    auto inverse = ResolvePlacement(*viewport).toCanvas.Inverse();
    // Only the linear part of the inverse is used below, since travel is a distance and must not
    // pick up the viewport's offset.
    if (!inverse) return;
    // The pointer's travel since the press, in the viewport's units.
    Vector2 travel = inverse->ApplyLinear(event.position - event.pressPosition);
    Vector2 next = _dragStartPosition;
    // Dividing by the range makes the content follow the pointer: with a range of 200, dragging 50
    // down from 0.25 gives 0.5, which moves the content by 50. An axis with no range keeps its
    // start position.
    float rangeY = e.content.height - e.view.height;
    float rangeX = e.content.width - e.view.width;
    // Dragging down pulls the content down, towards its top.
    if (_vertical && rangeY > 0) next.y = _dragStartPosition.y + travel.y / rangeY;
    if (_horizontal && rangeX > 0) next.x = _dragStartPosition.x - travel.x / rangeX;
    SetNormalizedPosition(next);
}

void ScrollRect::OnEndDrag(const PointerEventData&) { _dragging = false; }

}  // namespace Vell::Engine
