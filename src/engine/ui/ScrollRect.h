#pragma once
// A scroll view: its child "Viewport" clips, and the viewport's child
// "Content" moves inside it (other objects may be named with the viewport
// and content fields). The scroll position is normalised, 0..1 on each axis:
// vertical 1 shows the top of the content and 0 its bottom; horizontal 0
// shows the left edge and 1 the right edge. Content smaller than the
// viewport stays at the top / left.
//
// The normalised position is the source of truth: the layout pass moves the
// content (its anchored position) to match it after the content has been
// sized. Dragging inside the view scrolls it (clamped, no inertia); setting a
// position from code takes effect at once. onValueChanged is raised whenever
// the normalised position changes.
#include "engine/core/EditorEvent.h"
#include "engine/core/Object.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PointerEvents.h"

namespace Vell::Engine {

class ScrollRect : public Component, public IDragHandler, public ILayoutController {
public:
    GameObject* Viewport() const;
    GameObject* Content() const;

    Vector2 NormalizedPosition() const { return {_horizontalNormalizedPosition, _verticalNormalizedPosition}; }
    float HorizontalNormalizedPosition() const { return _horizontalNormalizedPosition; }
    float VerticalNormalizedPosition() const { return _verticalNormalizedPosition; }
    void SetNormalizedPosition(Vector2 position);
    void SetHorizontalNormalizedPosition(float value);
    void SetVerticalNormalizedPosition(float value);
    bool Horizontal() const { return _horizontal; }
    bool Vertical() const { return _vertical; }
    EditorEvent<>& OnValueChanged() { return _onValueChanged; }
    void SetScrollAxes(bool horizontal, bool vertical) {
        _horizontal = horizontal;
        _vertical = vertical;
    }
    void SetViewport(GameObject* viewport) {
        _viewport = viewport;
        _viewportRef = Weak<GameObject>(viewport);
    }
    void SetContent(GameObject* content) {
        _content = content;
        _contentRef = Weak<GameObject>(content);
    }

    // Moves the content to the current normalised position now.
    void Reposition();

    void OnBeginDrag(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnEndDrag(const PointerEventData& event) override;
    void LayoutAfterChildren(GameObject& object, const RectPlacement& placement) override;

protected:
    void Awake() override;

private:
    friend void RegisterUiComponents();
    struct Extents {
        Rect view;     // the viewport's layout rectangle
        Rect content;  // the content's, in the same space
        bool valid = false;
    };
    Extents Measure() const;
    void Apply(const Extents& extents);

    bool _horizontal = false;
    bool _vertical = true;
    float _horizontalNormalizedPosition = 0;
    float _verticalNormalizedPosition = 1;
    GameObject* _viewport = nullptr;
    GameObject* _content = nullptr;
    EditorEvent<> _onValueChanged;

    Weak<GameObject> _viewportRef;
    Weak<GameObject> _contentRef;
    bool _dragging = false;
    Vector2 _dragStartPosition;
};

}  // namespace Vell::Engine
