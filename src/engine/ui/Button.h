#pragma once
// A push button. A click (pointer down and up on the button with no drag in
// between, or Press() from code) raises onClick: its scene-bound listeners
// first, then the code listeners, then the click stream. onPress and
// onRelease follow the pointer going down on the button and coming up again
// (wherever it comes up); a release is raised for every press the button
// took, even if it stopped being interactable meanwhile. Nothing is raised
// while the button is not interactable.
#include "engine/core/EditorEvent.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"
#include "engine/ui/Selectable.h"

namespace Vell::Engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    EditorEvent<>& OnClick() { return _onClick; }
    EditorEvent<>& OnPress() { return _onPress; }
    EditorEvent<>& OnRelease() { return _onRelease; }
    Rx::Observable<Rx::Unit> OnClickAsObservable() const { return _clicks.AsObservable(); }

    // Raises the click as a tap would (only when interactable).
    void Press();

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnPointerClick(const PointerEventData& event) override;

private:
    friend void RegisterUiComponents();
    EditorEvent<> _onClick;
    EditorEvent<> _onPress;
    EditorEvent<> _onRelease;
    Rx::Subject<Rx::Unit> _clicks;
    bool _pressTaken = false;
};

}  // namespace Vell::Engine
