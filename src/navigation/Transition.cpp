/*
 * Covers and uncovers the screen, either by a task that moves a canvas group's alpha or through an
 * Animator. Setting one of the Transitioning states starts the movement, and its end is reported
 * through OnTransitionInCompleted or OnTransitionOutCompleted, which raise the events. Covering
 * then settles in TransitionedIn through the virtual SetTransitionState, while uncovering leaves
 * the state as it was.
 */
#include "navigation/Transition.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/tween/Tween.h"

namespace Vell::GameControllers {

void Transition::OnTransitionInCompleted() {
    _transitionInCompleted.Invoke();
    SetTransitionState(TransitionState::TransitionedIn);
}

void Transition::OnTransitionOutCompleted() { _transitionOutCompleted.Invoke(); }

// ---- TweenedTransition ----------------------------------------------------

void TweenedTransition::SetAlpha(float alpha) {
    if (!_cg) _cg = Owner().GetComponent<Engine::CanvasGroup>();
    if (_cg) _cg->SetAlpha(alpha);
}

void TweenedTransition::SetTransitionState(TransitionState state) {
    _transitionState = state;
    switch (state) {
        case TransitionState::TransitionedIn:
            // A curve's value at its duration is its end value, so the resting look matches the
            // last step of a fade.
            SetAlpha(_transitionInTween.Evaluate(_transitionInTween.Duration()));
            break;
        case TransitionState::TransitionedOut:
            SetAlpha(_transitionOutTween.Evaluate(_transitionOutTween.Duration()));
            break;
        case TransitionState::TransitioningIn: TransitionIn(); break;
        case TransitionState::TransitioningOut: TransitionOut(); break;
    }
}

void TweenedTransition::TransitionIn() {
    // Stopping the earlier fade keeps two tasks from writing the alpha in turn.
    _currentTween.Stop();
    _currentTween = StartTask(Fade(_transitionInTween, true), "TransitionIn");
}

void TweenedTransition::TransitionOut() {
    _currentTween.Stop();
    _currentTween = StartTask(Fade(_transitionOutTween, false), "TransitionOut");
}

Engine::Task TweenedTransition::Fade(Engine::AnimationCurve curve, bool covering) {
    const double duration = curve.Duration();
    SetAlpha(curve.Evaluate(0));
    double t = 0;
    // With a 1 s curve and 0.4 s frames the loop sets the alpha for 0, 0.4 and 0.8; t then reaches
    // 1.2 and the line after the loop sets the exact end value. A zero-length curve skips the loop
    // and completes without waiting a frame.
    while (t < duration - Engine::Tween::TimeTolerance) {
        SetAlpha(curve.Evaluate(static_cast<float>(t)));
        co_await Engine::NextFrame{};
        t += GetWorld().Clock().UnscaledDeltaTime();
    }
    SetAlpha(curve.Evaluate(static_cast<float>(duration)));
    if (covering) OnTransitionInCompleted();
    else OnTransitionOutCompleted();
}

// ---- AnimatedTransition ---------------------------------------------------

void AnimatedTransition::Awake() {
    if (!_animator) _animator = Owner().GetComponent<Engine::Animator>();
    if (!_animator) _animator = &Owner().AddComponent<Engine::Animator>();
    // The base applies the starting state here, so the animator must be found or added first;
    // without it SetTransitionState would only record the state.
    Transition::Awake();
}

void AnimatedTransition::SetAnimationTrigger(int id) {
    if (!_animator) return;
    // Bools keep their value, unlike real triggers, so both are cleared before one is set;
    // otherwise the opposite request could still be on.
    _animator->SetBool(TransitionInTrigger, false);
    _animator->SetBool(TransitionOutTrigger, false);
    _animator->SetBool(id, true);
}

void AnimatedTransition::SetTransitionState(TransitionState state) {
    if (_animator) {
        switch (state) {
            case TransitionState::TransitionedIn: _animator->Play(TransitionedInState); break;
            case TransitionState::TransitionedOut: _animator->Play(TransitionedOutState); break;
            case TransitionState::TransitioningIn: SetAnimationTrigger(TransitionInTrigger); break;
            case TransitionState::TransitioningOut: SetAnimationTrigger(TransitionOutTrigger); break;
        }
    }
    _transitionState = state;
}

}  // namespace Vell::GameControllers
