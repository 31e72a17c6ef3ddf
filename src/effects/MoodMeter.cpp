/*
 * Turns a needle by one fixed step for each mood change and tells when it has reached the failing
 * angle. The needle's own rotation is the only record of the mood, so anything else that turns it
 * changes the result.
 */
#include "effects/MoodMeter.h"

#include <cmath>

#include "effects/MoodMeterEffect.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace Vell::UI {

void MoodMeter::Start() {
    if (!_mmEffect) _mmEffect = Owner().GetComponentInChildren<MoodMeterEffect>(true);
    if (!_mmEffect) Engine::Log::Warning("MoodMeter '" + Owner().Name() + "': no MoodMeterEffect below it");
    if (!_arrow) Engine::Log::Error("MoodMeter '" + Owner().Name() + "': the needle (_arrow) is not set");
    if (_maxStepCount <= 0) {
        Engine::Log::Error("MoodMeter '" + Owner().Name() + "': _maxStepCount must be above 0; the needle will not move");
    }
    _singleStepAngle = SingleStepAngle();
}

// A step count of 0 or less gives a step of 0, which avoids the division and leaves the needle
// where it stands.
float MoodMeter::SingleStepAngle() const {
    return _maxStepCount > 0 ? _maxAngle / static_cast<float>(_maxStepCount) : 0.0f;
}

float MoodMeter::Normalised(float degrees) {
    double a = std::fmod(static_cast<double>(degrees), 360.0);
    if (a < 0) a += 360.0;
    // A tiny negative remainder plus 360 can round to exactly 360, which becomes 0 here.
    if (a >= 360.0) a -= 360.0;
    return static_cast<float>(a);
}

float MoodMeter::NeedleAngle() const { return _arrow ? Normalised(_arrow->Rect().localRotation) : 0.0f; }

void MoodMeter::UpdateMood(bool bIsHappy) {
    // Without a needle the error is logged once, and the call returns before any effect plays.
    if (!_arrow) {
        if (!_missingReported) Engine::Log::Error("MoodMeter '" + Owner().Name() + "': no needle to turn");
        _missingReported = true;
        return;
    }
    const float step = SingleStepAngle();
    // From 0 with a step of 18.33, an unhappy step writes -341.67, which reads back as 18.33; a
    // happy one writes -378.33, read back as 341.67.
    float angle = NeedleAngle() - 360.0f;
    if (bIsHappy) {
        if (_mmEffect) _mmEffect->PositiveEffect();
        angle -= step;
    } else {
        if (_mmEffect) _mmEffect->NegativeEffect();
        angle += step;
    }
    _arrow->Rect().localRotation = angle;
}

// With the defaults, three unhappy steps from 0 bring the needle to 55, so both sides are -305.
// Without a needle the challenge has not failed.
bool MoodMeter::checkIfChallengeFailed() const {
    if (!_arrow) return false;
    const float needle = NeedleAngle() - 360.0f;
    const float end = Normalised(_maxAngle) - 360.0f;
    return std::fabs(needle - end) <= AngleTolerance;
}

void MoodMeter::PositiveEffect() {
    if (_mmEffect) {
        _mmEffect->PositiveEffect();
    } else {
        Engine::Log::Warning("MoodMeter '" + Owner().Name() + "': no effect to play");
    }
}

}  // namespace Vell::UI
