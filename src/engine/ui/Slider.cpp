/*
 * Holds a number within limits and shows it through the anchors of a fill and a handle object. A
 * press or drag becomes a fraction of the track, then a value through SetNormalizedValue and
 * SetValue, which places the parts before it notifies. PlaceParts writes anchors only and runs
 * again at layout.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectLayout.h"

namespace Vell::Engine {

void Slider::Awake() {
    Selectable::Awake();
    _fill = Weak<GameObject>(_fillRect);
    _handle = Weak<GameObject>(_handleRect);
    // Without the swap, Clamped would reduce limits of 10 and 0 to the single value 10.
    if (_maxValue < _minValue) std::swap(_minValue, _maxValue);
    _value = Clamped(_value);
    PlaceParts();
}

float Slider::Clamped(float value) const {
    // NaN would pass through std::clamp, so values that are not finite become the minimum first.
    if (!std::isfinite(value)) value = _minValue;
    value = std::clamp(value, _minValue, std::max(_minValue, _maxValue));
    if (_wholeNumbers) value = std::round(value);
    return value;
}

void Slider::SetValueWithoutNotify(float value) {
    _value = Clamped(value);
    PlaceParts();
}

void Slider::SetValue(float value) {
    float next = Clamped(value);
    if (next == _value) return;
    _value = next;
    PlaceParts();
    _onValueChanged.Invoke(_value);
    _changes.OnNext(_value);
}

void Slider::SetMinValue(float value) {
    _minValue = value;
    if (_maxValue < _minValue) _maxValue = _minValue;
    SetValue(_value);
    // SetValue returns early when the value still fits, yet its fraction has changed: 5 in 0..10
    // sits at 0.5, but at 1/6 once the minimum is 4.
    PlaceParts();
}

void Slider::SetMaxValue(float value) {
    _maxValue = value;
    if (_minValue > _maxValue) _minValue = _maxValue;
    SetValue(_value);
    PlaceParts();
}

float Slider::NormalizedValue() const {
    if (_maxValue <= _minValue) return 0;
    return (_value - _minValue) / (_maxValue - _minValue);
}

void Slider::SetNormalizedValue(float normalized) {
    SetValue(_minValue + std::clamp(normalized, 0.0f, 1.0f) * (_maxValue - _minValue));
}

void Slider::SetFromPointer(Vector2 canvasPoint) {
    // The parts' anchors are fractions of their parent, so the pointer is measured against that
    // same rectangle, the handle's parent before the fill's.
    GameObject* area = &Owner();
    if (GameObject* handle = _handle.Get(); handle && handle->Parent()) area = handle->Parent();
    else if (GameObject* fill = _fill.Get(); fill && fill->Parent()) area = fill->Parent();
    RectPlacement placement = ResolvePlacement(*area);
    auto local = placement.ToLocal(canvasPoint);
    if (!local) return;
    const Rect& r = placement.local;
    float t = 0;
    // For BottomToTop on a track at y 100 with height 200, a pointer at y 150 gives 1 - 50 / 200 =
    // 0.75. Points past the ends are clamped by SetNormalizedValue.
    switch (_direction) {
        case SliderDirection::LeftToRight: t = r.width > 0 ? (local->x - r.x) / r.width : 0; break;
        case SliderDirection::RightToLeft: t = r.width > 0 ? 1 - (local->x - r.x) / r.width : 0; break;
        case SliderDirection::TopToBottom: t = r.height > 0 ? (local->y - r.y) / r.height : 0; break;
        case SliderDirection::BottomToTop: t = r.height > 0 ? 1 - (local->y - r.y) / r.height : 0; break;
    }
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& event) {
    if (!IsInteractable()) return;
    Selectable::OnPointerDown(event);
    SetFromPointer(event.position);
}

void Slider::OnPointerUp(const PointerEventData& event) { Selectable::OnPointerUp(event); }

void Slider::OnBeginDrag(const PointerEventData& event) {
    if (!IsInteractable()) return;
    _dragging = true;
    _onDragBegin.Invoke();
    SetFromPointer(event.position);
}

void Slider::OnDrag(const PointerEventData& event) {
    if (!_dragging || !IsInteractable()) return;
    SetFromPointer(event.position);
}

void Slider::OnEndDrag(const PointerEventData&) {
    // Interactability is not checked here, so a drag that raised its begin event also raises its
    // end event if the slider was switched off meanwhile.
    if (!_dragging) return;
    _dragging = false;
    _onDragEnd.Invoke();
}

void Slider::LayoutChildren(GameObject&, const Rect&) { PlaceParts(); }

void Slider::PlaceParts() {
    float n = NormalizedValue();
    bool horizontal = _direction == SliderDirection::LeftToRight || _direction == SliderDirection::RightToLeft;
    bool reversed = _direction == SliderDirection::RightToLeft || _direction == SliderDirection::BottomToTop;
    auto set = [horizontal](Vector2& v, float value) { (horizontal ? v.x : v.y) = value; };
    // The fill stretches from the starting end: at 0.25 it spans 0 to 0.25, or 0.75 to 1 when
    // reversed. Anchors on the other axis are left alone.
    if (GameObject* fill = _fill.Get()) {
        RectTransform& t = fill->Rect();
        set(t.anchorMin, reversed ? 1 - n : 0);
        set(t.anchorMax, reversed ? 1 : n);
    }
    // Both handle anchors meet at one point, so its length along the track comes from sizeDelta
    // and does not change with the value.
    if (GameObject* handle = _handle.Get()) {
        RectTransform& t = handle->Rect();
        set(t.anchorMin, reversed ? 1 - n : n);
        set(t.anchorMax, reversed ? 1 - n : n);
    }
}

}  // namespace Vell::Engine
