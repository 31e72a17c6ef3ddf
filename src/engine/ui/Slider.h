#pragma once
// A value between minValue and maxValue, set by code or by pressing and
// dragging along the slider. onValueChanged(float) is raised for every
// change of the value. onDragBegin and onDragEnd frame a drag by the learner
// (it begins at the first movement after the press, without a threshold).
//
// The fill (fillRect) and the handle (handleRect) are placed by their anchors
// in the layout pass: the fill spans from the start of the slider to the
// value, the handle sits at the value. The pointer is measured against the
// handle's parent rectangle (the slide area), or the fill's parent, or the
// slider's own rectangle.
#include "engine/core/EditorEvent.h"
#include "engine/core/Object.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEnums.h"

namespace Vell::Engine {

class Slider : public Selectable, public IDragHandler, public ILayoutController {
public:
    float Value() const { return _value; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float MinValue() const { return _minValue; }
    float MaxValue() const { return _maxValue; }
    // The value is kept within the new range (raising onValueChanged when it moves).
    void SetMinValue(float value);
    void SetMaxValue(float value);
    bool WholeNumbers() const { return _wholeNumbers; }
    // 0 at minValue, 1 at maxValue (0 when the range is empty).
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);
    bool IsDragging() const { return _dragging; }
    void SetWholeNumbers(bool value) {
        _wholeNumbers = value;
        SetValue(_value);
    }
    void SetDirection(SliderDirection direction) {
        _direction = direction;
        PlaceParts();
    }
    void SetFillRect(GameObject* fill) {
        _fillRect = fill;
        _fill = Weak<GameObject>(fill);
        PlaceParts();
    }
    void SetHandleRect(GameObject* handle) {
        _handleRect = handle;
        _handle = Weak<GameObject>(handle);
        PlaceParts();
    }

    EditorEvent<float>& OnValueChanged() { return _onValueChanged; }
    EditorEvent<>& OnDragBegin() { return _onDragBegin; }
    EditorEvent<>& OnDragEnd() { return _onDragEnd; }
    Rx::Observable<float> OnValueChangedAsObservable() const { return _changes.AsObservable(); }

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    bool UsesDragThreshold() const override { return false; }
    void OnBeginDrag(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnEndDrag(const PointerEventData& event) override;
    void LayoutChildren(GameObject& object, const Rect& rect) override;

protected:
    void Awake() override;

private:
    friend void RegisterUiComponents();
    float Clamped(float value) const;
    void SetFromPointer(Vector2 canvasPoint);
    void PlaceParts();

    float _minValue = 0;
    float _maxValue = 1;
    float _value = 0;
    bool _wholeNumbers = false;
    SliderDirection _direction = SliderDirection::LeftToRight;
    GameObject* _fillRect = nullptr;
    GameObject* _handleRect = nullptr;
    EditorEvent<float> _onValueChanged;
    EditorEvent<> _onDragBegin;
    EditorEvent<> _onDragEnd;

    Weak<GameObject> _fill;
    Weak<GameObject> _handle;
    bool _dragging = false;
    Rx::Subject<float> _changes;
};

}  // namespace Vell::Engine
