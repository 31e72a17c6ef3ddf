#pragma once
// The mood meter's needle: one step is maxAngle / maxStepCount degrees; a
// happy step turns the needle clockwise (toward the happy end), an unhappy
// step counter-clockwise, each with the effect's positive or negative
// animation and sound. The meter sets no limit of its own: the mood
// controller keeps the steps between MinValue and MaxValue.
//
// Angles are read as the platform reports rotations, in [0, 360), and
// written less 360. The challenge counts as failed when the needle stands at
// maxAngle; the angles are compared within 0.001 degrees, since a step such
// as 55 / 3 does not add up exactly in floating point.
#include <cstdint>

#include "challenge/presentation/PresentationInterfaces.h"
#include "engine/core/Component.h"

namespace Vell::UI {

class MoodMeterEffect;

class MoodMeter : public Engine::Component, public ChallengeUtility::IMoodMeter {
public:
    static constexpr float AngleTolerance = 0.001f;

    std::int32_t MaxValue() const override { return _maxStepCount; }
    std::int32_t MinValue() const override { return _minStepCount; }
    void UpdateMood(bool bIsHappy) override;
    bool checkIfChallengeFailed() const override;
    void PositiveEffect() override;

    MoodMeterEffect* MoodMeterScript() const { return _mmEffect; }
    float SingleStepAngle() const;
    float MaxAngle() const { return _maxAngle; }
    // The needle's angle in [0, 360).
    float NeedleAngle() const;
    static float Normalised(float degrees);

protected:
    void Start() override;

private:
    friend void RegisterEffectsComponents();

    Engine::GameObject* _arrow = nullptr;
    std::int32_t _minStepCount = -3;
    std::int32_t _maxStepCount = 3;
    float _maxAngle = 55;
    float _singleStepAngle = 0;
    MoodMeterEffect* _mmEffect = nullptr;
    bool _missingReported = false;
};

}  // namespace Vell::UI
