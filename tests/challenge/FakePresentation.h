#pragma once
// Test doubles of the presentation pieces the challenge controllers talk to
// (they are built by another part of the app). Each records what it was asked.
#include <cmath>
#include <string>
#include <vector>

#include "challenge/PresentationInterfaces.h"
#include "engine/core/Component.h"

namespace Vell::Testing {

// A needle meter: one step is maxAngle / MaxValue degrees, the angle grows
// toward the unhappy end, failed when it equals maxAngle.
class FakeMoodMeter : public Engine::Component, public ChallengeUtility::IMoodMeter {
public:
    std::int32_t minSteps = -3;
    std::int32_t maxSteps = 3;
    float maxAngle = 54;  // divisible by the steps, so the exact comparison can hold
    float angle = 0;
    int positiveEffects = 0;
    int happySteps = 0;
    int unhappySteps = 0;

    std::int32_t MaxValue() const override { return maxSteps; }
    std::int32_t MinValue() const override { return minSteps; }
    void UpdateMood(bool happy) override {
        const float step = maxAngle / static_cast<float>(maxSteps);
        if (happy) {
            ++happySteps;
            angle -= step;
        } else {
            ++unhappySteps;
            angle += step;
        }
    }
    bool checkIfChallengeFailed() const override { return angle == maxAngle; }
    void PositiveEffect() override { ++positiveEffects; }
};

}  // namespace Vell::Testing
