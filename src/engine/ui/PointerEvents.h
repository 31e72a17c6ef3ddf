#pragma once
// Pointer event interfaces of UI components. The input layer (UIInput) hit-
// tests the pointer, then hands each event to the nearest object, from the
// hit object up through its ancestors, that has an active and enabled
// component implementing the interface for that event:
//   down   IPointerDownHandler on the hit object or above
//   up     the component that took the down, wherever the pointer is then
//   click  IPointerClickHandler, when the pointer goes up over the same
//          click handler it went down on, with no drag in between
//   drag   IDragHandler: begins once the pointer has moved dragThreshold
//          canvas units from the press (or at the first move for handlers
//          that ask for no threshold); a drag that begins ends the press of
//          a different component (up, no click)
#include "engine/core/Types.h"

namespace Vell::Engine {

class GameObject;

struct PointerEventData {
    Vector2 position;       // canvas units
    Vector2 pressPosition;  // where the pointer went down
    Vector2 delta;          // movement since the last event
    GameObject* hitObject = nullptr;  // under the pointer now (may be null)
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& event) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& event) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& event) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    // False: the drag begins at the first movement (sliders).
    virtual bool UsesDragThreshold() const { return true; }
    virtual void OnBeginDrag(const PointerEventData& event) = 0;
    virtual void OnDrag(const PointerEventData& event) = 0;
    virtual void OnEndDrag(const PointerEventData& event) = 0;
};

}  // namespace Vell::Engine
