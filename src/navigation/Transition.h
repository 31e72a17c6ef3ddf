#pragma once
// Scene transitions: small templates that cover the screen while a scene
// changes and uncover it afterwards.
//
// Transition (the base): TransitionInCompleted is raised when the screen is
// covered, TransitionOutCompleted when it is uncovered. A template applies
// its starting state once when it wakes, so its looks match that state.
// OnTransitionInCompleted raises TransitionInCompleted and then sets the
// state to TransitionedIn; OnTransitionOutCompleted raises
// TransitionOutCompleted and leaves the state alone. Listeners may destroy
// the transition's object (destruction waits for the end of the frame).
//
// TweenedTransition fades the alpha of its canvas group (_cg) along
// _transitionInTween (covering) and _transitionOutTween (uncovering), each
// lasting until its curve's last key. Fades run on the unscaled clock, so a
// paused challenge (time scale 0) cannot leave the screen covered.
//
// AnimatedTransition drives the Animator on its object: the states
// "transitionedIn" and "transitionedOut", the bool parameters
// "transitionIn" and "transitionOut" used as triggers; the template's clips
// call OnTransitionInCompleted / OnTransitionOutCompleted when they end.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/ui/CanvasGroup.h"

namespace Vell::GameControllers {

enum class TransitionState { TransitionedIn = 0, TransitionedOut = 1, TransitioningIn = 2, TransitioningOut = 3 };

class Transition : public Engine::Component {
public:
    virtual void Reset() {}
    virtual TransitionState GetTransitionState() const { return _transitionState; }
    virtual void SetTransitionState(TransitionState state) = 0;
    virtual void OnTransitionInCompleted();
    virtual void OnTransitionOutCompleted();

    Engine::EditorEvent<>& TransitionInCompleted() { return _transitionInCompleted; }
    Engine::EditorEvent<>& TransitionOutCompleted() { return _transitionOutCompleted; }

    TransitionState _transitionState = TransitionState::TransitionedOut;

protected:
    void Awake() override { SetTransitionState(_transitionState); }

private:
    Engine::EditorEvent<> _transitionInCompleted;
    Engine::EditorEvent<> _transitionOutCompleted;
};

class TweenedTransition : public Transition {
public:
    void SetTransitionState(TransitionState state) override;
    void TransitionIn();
    void TransitionOut();
    bool IsTweenRunning() const { return _currentTween.IsRunning(); }

    Engine::AnimationCurve _transitionInTween = Engine::AnimationCurve::Linear(0, 0, 1, 1);
    Engine::AnimationCurve _transitionOutTween = Engine::AnimationCurve::Linear(0, 1, 1, 0);
    Engine::CanvasGroup* _cg = nullptr;

private:
    Engine::Task Fade(Engine::AnimationCurve curve, bool covering);
    void SetAlpha(float alpha);

    Engine::TaskHandle _currentTween;
};

class AnimatedTransition : public Transition {
public:
    void SetTransitionState(TransitionState state) override;
    void SetTransitionStateID(int id) { SetTransitionState(static_cast<TransitionState>(id)); }
    void SetAnimationTrigger(int id);

    Engine::Animator* _animator = nullptr;

    static inline const int TransitionedInState = Engine::Animator::StringToHash("transitionedIn");
    static inline const int TransitionedOutState = Engine::Animator::StringToHash("transitionedOut");
    static inline const int TransitionInTrigger = Engine::Animator::StringToHash("transitionIn");
    static inline const int TransitionOutTrigger = Engine::Animator::StringToHash("transitionOut");

protected:
    void Awake() override;
};

}  // namespace Vell::GameControllers
