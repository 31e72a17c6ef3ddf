// Mood steps, their bounds, the low-end tests and the mood colour.
#include <gtest/gtest.h>

#include "challenge/MoodController.h"
#include "ChallengeTestSupport.h"
#include "FakePresentation.h"

using namespace Vell;
using namespace Vell::ChallengeUtility;

namespace {

class MoodTest : public Testing::ChallengeWorld {
protected:
    MoodTest()
        : meterObject(world.CreateObject("MoodMeter")),
          meter(meterObject.AddComponent<Testing::FakeMoodMeter>()),
          mood(world.CreateObject("Challenge").AddComponent<MoodController>()) {
        Bind(mood);
        mood.OnLowMood().AddListener([this] { ++lowMood; }).AddTo(listeners);
        mood.OnValueChanged().AddListener([this](float v) { values.push_back(v); }).AddTo(listeners);
        mood.OnValueChangedNormalised().AddListener([this](float v) { normalised.push_back(v); }).AddTo(listeners);
        mood.OnColorChanged().AddListener([this](Engine::Color c) { colors.push_back(c); }).AddTo(listeners);
    }
    // The scene's values: needle steps -3..3, watch at -3, normalised over -3..3.
    void Bind(MoodController& controller);

    Engine::GameObject& meterObject;
    Testing::FakeMoodMeter& meter;
    MoodController& mood;
    int lowMood = 0;
    std::vector<float> values, normalised;
    std::vector<Engine::Color> colors;
    Engine::Rx::DisposeBag listeners;
};

void MoodTest::Bind(MoodController& controller) {
    SetFields(controller, {{"moodMeter", "MoodMeter"}, {"minMood", -3}, {"maxMood", 3}});
}

TEST_F(MoodTest, StartsAtZeroAndRaisesTheValueEvents) {
    world.Step(1.0 / 60);
    EXPECT_EQ(mood.TargetMood(), 0);
    EXPECT_EQ(values, (std::vector<float>{0}));
    EXPECT_EQ(normalised, (std::vector<float>{0.5f}));
    ASSERT_EQ(colors.size(), 1u);
    EXPECT_EQ(colors[0], (Engine::Color{1, 1, 0, 1}));  // the middle colour
}

TEST_F(MoodTest, GoodLinesStepUpAndPoorLinesStepDown) {
    world.Step(1.0 / 60);
    struct Case {
        float score;
        float target;
    };
    const Case cases[] = {{50, 1}, {49.99f, 0}, {100, 1}, {100, 2}, {0, 1}, {25, 0}};
    for (const Case& c : cases) {
        mood.UpdateMood(c.score);
        EXPECT_EQ(mood.TargetMood(), c.target) << "after " << c.score;
    }
    EXPECT_EQ(meter.happySteps, 3);
    EXPECT_EQ(meter.unhappySteps, 3);
    EXPECT_FLOAT_EQ(meter.angle, 0);
    EXPECT_EQ(log.Count("++Mood Decreased : "), 3);
    EXPECT_TRUE(log.HasText("++Mood Decreased : 49.99"));
    EXPECT_TRUE(log.HasText("++Mood Decreased : 25"));
}

TEST_F(MoodTest, AtTheTopAGoodLineOnlyPlaysThePositiveEffect) {
    world.Step(1.0 / 60);
    for (int i = 0; i < 3; ++i) mood.UpdateMood(100);
    ASSERT_EQ(mood.TargetMood(), 3);
    const float angle = meter.angle;
    mood.UpdateMood(80);
    EXPECT_EQ(mood.TargetMood(), 3);
    EXPECT_EQ(meter.angle, angle);
    EXPECT_EQ(meter.happySteps, 3);
    EXPECT_EQ(meter.positiveEffects, 1);
}

TEST_F(MoodTest, AtTheBottomAPoorLineDoesNothingAtAll) {
    meter.maxSteps = 4;  // 13.5-degree steps: three poor lines leave the needle short of its end
    SetFields(mood, {{"minMood", -10}});  // and the watch out of reach
    world.Step(1.0 / 60);
    for (int i = 0; i < 3; ++i) mood.UpdateMood(0);
    ASSERT_EQ(mood.TargetMood(), -3);
    log.Clear();
    const float angle = meter.angle;
    mood.UpdateMood(0);
    EXPECT_EQ(mood.TargetMood(), -3);
    EXPECT_EQ(meter.angle, angle);
    EXPECT_EQ(meter.unhappySteps, 3);
    EXPECT_FALSE(log.HasText("++Mood Decreased"));
    StepSeconds(0.5);
    EXPECT_EQ(lowMood, 0);
}

TEST_F(MoodTest, NeedleAtItsEndRaisesLowMoodDuringTheStepAndTheWatchOnceMore) {
    world.Step(1.0 / 60);
    mood.UpdateMood(0);
    mood.UpdateMood(0);
    EXPECT_EQ(lowMood, 0);
    mood.UpdateMood(10);  // angle 54 = the end: failed at once
    EXPECT_EQ(lowMood, 1);
    EXPECT_FALSE(mood.IsFinished());

    world.Step(1.0 / 60);  // the watch sees TargetMood == _minMood
    EXPECT_EQ(lowMood, 2);
    EXPECT_TRUE(mood.IsFinished());
    StepSeconds(1);
    EXPECT_EQ(lowMood, 2);  // the watch raises it only once
}

TEST_F(MoodTest, WatchAloneEndsTheChallengeOnTheNextFrame) {
    meter.maxSteps = 4;  // 13.5-degree steps: at -3 the needle is short of its end
    world.Step(1.0 / 60);
    for (int i = 0; i < 3; ++i) mood.UpdateMood(0);
    EXPECT_EQ(lowMood, 0);
    world.Step(1.0 / 60);
    EXPECT_EQ(lowMood, 1);
    EXPECT_TRUE(mood.IsFinished());

    // UpdateMood still works after the end; LowMood from the watch does not come again.
    mood.UpdateMood(100);
    EXPECT_EQ(mood.TargetMood(), -2);
    mood.UpdateMood(0);
    StepSeconds(0.5);
    EXPECT_EQ(lowMood, 1);
}

TEST_F(MoodTest, AddToMoodStopsAtTheTop) {
    world.Step(1.0 / 60);
    for (int i = 0; i < 5; ++i) mood.AddToMood();
    EXPECT_EQ(mood.TargetMood(), 3);
    EXPECT_EQ(meter.happySteps, 0);  // only the value; the needle is not turned
}

TEST_F(MoodTest, MoodColourBlendsLowMiddleHigh) {
    SetFields(mood, {{"highColor", "#00FF00"}, {"midColor", "#FFFF00"}, {"lowColor", "#FF000080"}});
    struct Case {
        float current;
        Engine::Color color;
    };
    const Case cases[] = {
        {3, {0, 1, 0, 1}},        // n = 1: high
        {1.5f, {0.5f, 1, 0, 1}},  // n = 0.75: halfway middle -> high
        {0, {1, 1, 0, 1}},        // n = 0.5: middle
        {-1.5f, {1, 0.5f, 0, 128.0f / 255.0f + (1 - 128.0f / 255.0f) * 0.5f}},  // n = 0.25
        {-3, {1, 0, 0, 128.0f / 255.0f}},  // n = 0: low, alpha too
        {-9, {1, 0, 0, 128.0f / 255.0f}},  // below the range: clamped
        {9, {0, 1, 0, 1}},                 // above: clamped
    };
    for (const Case& c : cases) {
        colors.clear();
        mood.SetCurrentMood(c.current);
        ASSERT_EQ(colors.size(), 1u);
        EXPECT_NEAR(colors[0].r, c.color.r, 1e-5) << c.current;
        EXPECT_NEAR(colors[0].g, c.color.g, 1e-5) << c.current;
        EXPECT_NEAR(colors[0].b, c.color.b, 1e-5) << c.current;
        EXPECT_NEAR(colors[0].a, c.color.a, 1e-5) << c.current;
    }
    EXPECT_FLOAT_EQ(mood.CurrentMoodNormalised(), 2.0f);  // (9 - -3) / 6, not clamped
}

TEST_F(MoodTest, MissingMeterIsLoggedOnce) {
    SetFields(mood, {{"moodMeter", nullptr}});
    world.Step(1.0 / 60);
    mood.UpdateMood(0);
    mood.UpdateMood(100);
    EXPECT_EQ(log.Count("no mood meter"), 1);
    EXPECT_EQ(mood.TargetMood(), 0);
}

}  // namespace
