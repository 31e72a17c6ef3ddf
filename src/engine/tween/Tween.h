#pragma once
// A float eased from a start value to an end value over a duration.
// The tween has no clock of its own: the owner advances it by the frame's
// delta time (scaled or unscaled, as it chooses), so a tween stands still
// while its owner passes 0.
#include "engine/tween/Easing.h"

#include <functional>

namespace Vell::Engine {

class Tween {
public:
    using Ease = std::function<float(float)>;  // normalised time -> normalised value
    using UpdateCallback = std::function<void(float value)>;
    using CompleteCallback = std::function<void()>;

    // Time is compared with the duration within this tolerance (seconds), so
    // that frame deltas which add up to the duration only up to rounding
    // still finish the tween on that frame.
    static constexpr double TimeTolerance = 1e-6;

    Tween() = default;
    Tween(float from, float to, float duration, EaseType ease = EaseType::Linear,
          CompleteCallback onComplete = {});
    Tween(float from, float to, float duration, Ease ease, CompleteCallback onComplete = {});

    // Called with the new value at every Advance that changes time, and once
    // with the end value when the tween completes.
    void SetOnUpdate(UpdateCallback onUpdate) { _onUpdate = std::move(onUpdate); }
    void SetOnComplete(CompleteCallback onComplete) { _onComplete = std::move(onComplete); }

    // Moves time forward by deltaTime (negative counts as 0) and returns the
    // value. On the step that reaches the duration the value is exactly the
    // end value, the tween is complete and the completion callback runs once.
    // A tween with a duration of 0 or less completes on its first Advance.
    // Advancing a complete tween does nothing. The callbacks may Restart or
    // Stop the tween, or destroy it (nothing is touched after they return).
    float Advance(double deltaTime);

    // Jumps to the end: end value, complete, callbacks run as on the last step.
    void Finish();
    // Stops where it is: IsRunning becomes false; no completion callback.
    void Stop();
    // Back to the start value and running again.
    void Restart();

    float Value() const { return _value; }
    float From() const { return _from; }
    float To() const { return _to; }
    float Duration() const { return _duration; }
    double Elapsed() const { return _elapsed; }
    bool IsComplete() const { return _complete; }
    // True while neither complete nor stopped.
    bool IsRunning() const { return !_complete && !_stopped; }

private:
    float Sample(double elapsed) const;
    void Complete();

    float _from = 0;
    float _to = 0;
    float _duration = 0;
    Ease _ease = Easing::Linear;
    UpdateCallback _onUpdate;
    CompleteCallback _onComplete;
    double _elapsed = 0;
    float _value = 0;
    bool _complete = false;
    bool _stopped = false;
};

}  // namespace Vell::Engine
