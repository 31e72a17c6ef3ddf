// The mood meter's needle steps, its failed test, and the effects with their sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PresentationTestSupport.h"
#include "effects/EffectsRegistration.h"
#include "effects/MoodMeter.h"
#include "effects/MoodMeterEffect.h"
#include "engine/anim/ParticleBurst.h"

namespace Vell::Testing {
namespace {

using UI::MoodMeter;
using UI::MoodMeterEffect;

// Each test builds its own scene through BuildMeter, drives the meter or its effect directly, and
// reads back the needle angle, scale, rotation, particles or recorded events. The constructor
// registers the effects components because the scene loader has to know MoodMeter and
// MoodMeterEffect before a scene names them.
class MoodMeterTest : public PresentationTest {
protected:
    MoodMeterTest() { UI::RegisterEffectsComponents(); }

    // The step range is symmetric, so maxSteps also fixes the minimum at -maxSteps. The case table
    // calls this once per row. Each call makes a new scene active, so both pointers are fetched
    // again rather than kept from the previous scene.
    void BuildMeter(float maxAngle, int maxSteps) {
        Build({{"objects",
                {{{"name", "MoodMeter"},
                  {"components",
                   {{{"type", "MoodMeter"},
                     {"arrow", "MoodMeter/Effect/Needle"},
                     {"minStepCount", -maxSteps},
                     {"maxStepCount", maxSteps},
                     {"maxAngle", maxAngle}}}},
                  {"children",
                   {{{"name", "Effect"},
                     {"components", {{{"type", "MoodMeterEffect"}}}},
                     {"children",
                      {{{"name", "Needle"}, {"components", {{{"type", "Image"}}}}},
                       {{"name", "Particles"}, {"components", {{{"type", "ParticleBurst"}, {"count", 12}}}}}}}}}}}}}});
        meter = &Get<MoodMeter>("MoodMeter");
        effect = &Get<MoodMeterEffect>("Effect");
        Frames(1);
    }
    Engine::RectTransform& EffectRect() { return Object("Effect").Rect(); }

    MoodMeter* meter = nullptr;
    MoodMeterEffect* effect = nullptr;
};

// Each unhappy step adds maxAngle / maxSteps degrees and each happy step subtracts it, wrapped
// into [0, 360). With 55 degrees and 3 steps, one unhappy step gives 18.33 and one happy step
// gives 341.67. Failure is expected exactly at the unhappy end: four unhappy steps reach 73.33 and
// do not count, and one happy step back to 55 does.
struct NeedleCase {
    const char* name;
    float maxAngle;
    int maxSteps;
    std::vector<bool> steps;  // true: happy
    float angle;              // as the platform reports it, in [0, 360)
    bool failed;
};

TEST_F(MoodMeterTest, NeedleStepsAndTheFailedTest) {
    const std::vector<NeedleCase> cases = {
        {"at rest", 55, 3, {}, 0, false},
        {"one unhappy step", 55, 3, {false}, 55.0f / 3, false},
        {"two unhappy steps", 55, 3, {false, false}, 110.0f / 3, false},
        {"three unhappy steps reach the unhappy end", 55, 3, {false, false, false}, 55, true},
        {"one happy step turns the other way", 55, 3, {true}, 360 - 55.0f / 3, false},
        {"the happy end is no failure", 55, 3, {true, true, true}, 305, false},
        {"unhappy then happy is back at rest", 55, 3, {false, true}, 0, false},
        {"the meter has no end stop of its own", 55, 3, {false, false, false, false}, 220.0f / 3, false},
        {"back from beyond the end", 55, 3, {false, false, false, false, true}, 55, true},
        {"seven steps of a 60-degree meter", 60, 7, {false, false, false, false, false, false, false}, 60, true},
        {"a different maximum angle", 40, 2, {false, false}, 40, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BuildMeter(c.maxAngle, c.maxSteps);
        EXPECT_EQ(meter->MaxValue(), c.maxSteps);
        EXPECT_EQ(meter->MinValue(), -c.maxSteps);
        for (bool happy : c.steps) meter->UpdateMood(happy);
        const float angle = meter->NeedleAngle();
        // Angles are compared around the circle. A needle at rest may read 359.9999 instead of 0;
        // the plain difference is then 359.9999, while 360 minus it is 0.0001 and passes.
        const float distance = std::min(std::fabs(angle - c.angle), 360 - std::fabs(angle - c.angle));
        EXPECT_LT(distance, 1e-3f) << angle;
        EXPECT_EQ(meter->checkIfChallengeFailed(), c.failed);
    }
}

TEST_F(MoodMeterTest, EachStepPlaysItsEffectAndSound) {
    BuildMeter(55, 3);
    meter->UpdateMood(true);
    EXPECT_EQ(events.Count("PlayAudio:Audio/SFX/AudioFX_ID5"), 1);
    EXPECT_EQ(effect->Particles()->StartColor(), (Engine::Color{135 / 255.0f, 1, 176 / 255.0f, 1}));
    EXPECT_GT(effect->Particles()->AliveCount(), 0u);
    EXPECT_TRUE(effect->IsGrowing());

    meter->UpdateMood(false);
    EXPECT_EQ(events.Count("PlayAudio:Audio/SFX/AudioFX_ID6"), 1);
    EXPECT_EQ(effect->Particles()->StartColor(), (Engine::Color{1, 135 / 255.0f, 135 / 255.0f, 1}));
    EXPECT_TRUE(effect->IsWobbling());

    // PositiveEffect is called here without a mood step, so the sound count rises from 1 to 2
    // while the angle must stay exactly as it was.
    const float angle = meter->NeedleAngle();
    meter->PositiveEffect();
    EXPECT_EQ(events.Count("PlayAudio:Audio/SFX/AudioFX_ID5"), 2);
    EXPECT_EQ(meter->NeedleAngle(), angle) << "the positive effect alone leaves the needle";
}

// The rest scale is set to 2 instead of 1, so the swell has to multiply the object's own scale: 2
// * 1.25 = 2.5. The 45 single frames make up 0.75 s and are sampled one by one, because the
// overshoot lies above 2.5 before the swell settles there.
TEST_F(MoodMeterTest, ThePositiveEffectSwellsWithOvershootAndReturnsToItsScale) {
    BuildMeter(55, 3);
    EffectRect().localScale = {2, 2};
    effect->PositiveEffect();
    float largest = 0;
    for (int frame = 0; frame < 45; ++frame) {
        Frames(1);
        largest = std::max(largest, EffectRect().localScale.x);
    }
    EXPECT_NEAR(EffectRect().localScale.x, 2.5f, 1e-4f) << "1.25 times its scale at 0.75 s";
    EXPECT_GT(largest, 2.5f) << "back easing overshoots";
    Seconds(0.75);
    EXPECT_FLOAT_EQ(EffectRect().localScale.x, 2);
    EXPECT_FALSE(effect->IsGrowing());

    // The second effect starts at 0.4 s, while the scale is still away from 2. Taking that
    // momentary scale as the new rest would leave the object enlarged afterwards.
    effect->PositiveEffect();
    Seconds(0.4);
    effect->PositiveEffect();  // a second good line during the first swell
    Seconds(2);
    EXPECT_FLOAT_EQ(EffectRect().localScale.x, 2) << "repeated effects never leave it grown";
}

// A rest rotation of 4 tells a wobble around the object's own rotation from one around zero. The
// loop ends early when the wobble does, and its limit of 120 frames is the 2 s allowed.
TEST_F(MoodMeterTest, TheNegativeEffectWobblesBothWaysAndReturnsToItsRotation) {
    BuildMeter(55, 3);
    EffectRect().localRotation = 4;
    effect->NegativeEffect();
    float lowest = 4, highest = 4;
    for (int frame = 0; frame < 120 && effect->IsWobbling(); ++frame) {
        Frames(1);
        lowest = std::min(lowest, EffectRect().localRotation);
        highest = std::max(highest, EffectRect().localRotation);
    }
    EXPECT_FALSE(effect->IsWobbling()) << "done within 2 s";
    EXPECT_GT(highest, 4 + 10);
    EXPECT_LT(lowest, 4 - 10);
    EXPECT_FLOAT_EQ(EffectRect().localRotation, 4);

    effect->NegativeEffect();
    Seconds(0.3);
    effect->NegativeEffect();
    Seconds(3);
    EXPECT_FLOAT_EQ(EffectRect().localRotation, 4) << "a wobble during a wobble returns to the same rest";
}

// No arrow is configured, so there is no needle to turn. Mood steps and the positive effect must
// still be callable, the problem must appear in the log, and the challenge must not count as
// failed.
TEST_F(MoodMeterTest, AMeterWithoutItsNeedleReportsItAndFailsNothing) {
    Build({{"objects", {{{"name", "Bare"}, {"components", {{{"type", "MoodMeter"}}}}}}}});
    Frames(1);
    auto& bare = Get<MoodMeter>("Bare");
    bare.UpdateMood(false);
    bare.UpdateMood(false);
    bare.PositiveEffect();
    EXPECT_FALSE(bare.checkIfChallengeFailed());
    EXPECT_TRUE(log.HasError("the needle (_arrow) is not set"));
}

}  // namespace
}  // namespace Vell::Testing
