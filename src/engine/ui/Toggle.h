#pragma once
// An on/off switch. A click flips isOn; onValueChanged(bool) is raised once
// for every change of the value (never when the value is set to what it
// already is), scene-bound listeners first, then code listeners, then the
// value stream. The graphic (a check mark) is shown exactly when on.
#include "engine/core/EditorEvent.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"
#include "engine/ui/Selectable.h"

namespace Vell::Engine {

class Graphic;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool IsOn() const { return _isOn; }
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    EditorEvent<bool>& OnValueChanged() { return _onValueChanged; }
    Rx::Observable<bool> OnValueChangedAsObservable() const { return _changes.AsObservable(); }

    void OnPointerClick(const PointerEventData& event) override;
    // The check mark, shown exactly when on.
    void SetGraphic(Graphic* graphic);

protected:
    void Awake() override;

private:
    friend void RegisterUiComponents();
    bool _isOn = false;
    Graphic* _graphic = nullptr;
    EditorEvent<bool> _onValueChanged;
    void ShowGraphic();
    Weak<Graphic> _checkmark;
    Rx::Subject<bool> _changes;
};

}  // namespace Vell::Engine
