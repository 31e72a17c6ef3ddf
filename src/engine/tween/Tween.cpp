/*
 * Moves a value from start to end as its owner feeds in time. Advance adds up the elapsed time and
 * either samples the ease or hands over to Complete, which Finish uses too. Callbacks may destroy
 * the tween, so what is needed afterwards is copied to locals first.
 */
#include "engine/tween/Tween.h"

namespace Vell::Engine {

Tween::Tween(float from, float to, float duration, EaseType ease, CompleteCallback onComplete)
    : Tween(from, to, duration, Ease(Easing::Function(ease)), std::move(onComplete)) {}

Tween::Tween(float from, float to, float duration, Ease ease, CompleteCallback onComplete)
    : _from(from),
      _to(to),
      _duration(duration),
      _ease(ease ? std::move(ease) : Ease(Easing::Linear)),
      _onComplete(std::move(onComplete)),
      _value(from) {}

float Tween::Sample(double elapsed) const {
    float t = static_cast<float>(elapsed / _duration);
    return _from + (_to - _from) * _ease(t);
}

float Tween::Advance(double deltaTime) {
    if (!IsRunning()) return _value;
    if (deltaTime > 0) _elapsed += deltaTime;
    // Tested before the zero-step return below, so a tween without a positive duration completes
    // even on a delta of 0.
    if (!(_duration > 0) || _elapsed >= _duration - TimeTolerance) {
        float end = _to;
        Complete();
        return end;
    }
    // No time has passed, so the update callback is not called.
    if (!(deltaTime > 0)) return _value;
    _value = Sample(_elapsed);
    if (_onUpdate) {
        // A copy: the callback may destroy or reassign this tween.
        auto onUpdate = _onUpdate;
        float value = _value;
        onUpdate(value);
        return value;
    }
    return _value;
}

void Tween::Finish() {
    if (_complete) return;
    Complete();
}

void Tween::Complete() {
    _elapsed = _duration > 0 ? _duration : 0;
    _value = _to;
    _complete = true;
    _stopped = false;
    // Copies: either callback may restart, reassign or destroy this tween.
    auto onUpdate = _onUpdate;
    auto onComplete = _onComplete;
    float value = _value;
    if (onUpdate) onUpdate(value);
    if (onComplete) onComplete();
}

void Tween::Stop() {
    if (!_complete) _stopped = true;
}

void Tween::Restart() {
    // The callbacks stay set, and onUpdate is not called for the return to the start value.
    _elapsed = 0;
    _value = _from;
    _complete = false;
    _stopped = false;
}

}  // namespace Vell::Engine
