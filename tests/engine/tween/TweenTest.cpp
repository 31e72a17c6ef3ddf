/*
 * Steps a Tween by hand with Advance, in seconds, and checks the value, the running and complete
 * states and how often the callbacks fire. Time adds up until the duration is reached, when the
 * value lands exactly on the end and the completion callback runs once. Later tests stop, restart
 * and finish a tween, and let the callback restart or destroy the tween that is calling it.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Vell::Engine {
namespace {

TEST(Tween, CompletesOnTheStepThatReachesTheDurationWithStepsThatRoundBelowIt) {
    // Thirty steps of 1/60 s add up to a hair below 0.5 in binary; the tween
    // still finishes on the thirtieth step and not one step late.
    for (double step : {1.0 / 60, 1.0 / 30, 0.1, static_cast<double>(1.0f / 60)}) {
        SCOPED_TRACE(step);
        int completions = 0;
        Tween tween(0, 1, 0.5f, EaseType::Linear, [&] { ++completions; });
        // The added 0.5 rounds to the nearest whole step count (30, 15, 5 and 30); a plain cast
        // could turn 29.999 into 29.
        int steps = static_cast<int>(0.5 / step + 0.5);
        for (int i = 1; i < steps; ++i) {
            tween.Advance(step);
            ASSERT_FALSE(tween.IsComplete()) << "step " << i;
        }
        // Exact equality holds only if the tween snaps to its end when the summed time falls just
        // short of the duration.
        EXPECT_EQ(tween.Advance(step), 1.0f);
        EXPECT_TRUE(tween.IsComplete());
        EXPECT_FALSE(tween.IsRunning());
        EXPECT_EQ(completions, 1);
        tween.Advance(step);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(tween.Value(), 1.0f);
    }
}

TEST(Tween, FollowsItsEaseBetweenStartAndEnd) {
    // The second argument is the end value, unlike the change taken by Easing::Ease. Halfway,
    // cubic ease-out is 0.875, so 10 + 20 * 0.875 = 27.5.
    Tween tween(10, 30, 2.0f, EaseType::CubicOut);
    EXPECT_EQ(tween.Value(), 10.0f);
    EXPECT_NEAR(tween.Advance(1.0), 27.5f, 1e-5f);
    EXPECT_NEAR(tween.Value(), 27.5f, 1e-5f);
    EXPECT_DOUBLE_EQ(tween.Elapsed(), 1.0);
}

TEST(Tween, OvershootingStepEndsExactlyAtTheEndValue) {
    Tween tween(5, -5, 1.0f, EaseType::BackOut);
    // BackOut has already passed the end here, at about -5.8, so the next step must come back to
    // exactly -5.
    tween.Advance(0.7);
    EXPECT_EQ(tween.Advance(0.7), -5.0f);
    EXPECT_TRUE(tween.IsComplete());
}

TEST(Tween, StandsStillWithZeroOrNegativeDelta) {
    Tween tween(0, 1, 1.0f);
    tween.Advance(0.25);
    tween.Advance(0);
    tween.Advance(-1);
    EXPECT_NEAR(tween.Value(), 0.25f, 1e-6f);
    EXPECT_TRUE(tween.IsRunning());
}

TEST(Tween, ZeroDurationCompletesOnTheFirstAdvance) {
    int completions = 0;
    Tween tween(3, 7, 0.0f, EaseType::Linear, [&] { ++completions; });
    EXPECT_FALSE(tween.IsComplete());
    // A zero delta normally leaves a tween alone, but with no duration it must still complete, and
    // only now rather than on construction.
    EXPECT_EQ(tween.Advance(0), 7.0f);
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_EQ(completions, 1);
}

TEST(Tween, UpdateCallbackSeesEveryValueAndTheEndValue) {
    std::vector<float> seen;
    Tween tween(0, 1, 0.3f, EaseType::Linear);
    tween.SetOnUpdate([&](float v) { seen.push_back(v); });
    for (int i = 0; i < 3; ++i) tween.Advance(0.1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 1.0f / 3, 1e-5f);
    EXPECT_NEAR(seen[1], 2.0f / 3, 1e-5f);
    // Three steps of 0.1 sum to slightly less than 0.3f, yet the third must report the end value.
    EXPECT_EQ(seen[2], 1.0f);
}

TEST(Tween, StopFreezesWithoutCompletingAndRestartRunsAgain) {
    int completions = 0;
    Tween tween(0, 1, 1.0f, EaseType::Linear, [&] { ++completions; });
    tween.Advance(0.5);
    tween.Stop();
    // A stopped tween is neither running nor complete, so callers can't take one state as the
    // opposite of the other.
    EXPECT_FALSE(tween.IsRunning());
    EXPECT_FALSE(tween.IsComplete());
    tween.Advance(1.0);
    EXPECT_NEAR(tween.Value(), 0.5f, 1e-6f);
    EXPECT_EQ(completions, 0);

    tween.Restart();
    EXPECT_EQ(tween.Value(), 0.0f);
    tween.Advance(1.0);
    EXPECT_EQ(completions, 1);
}

TEST(Tween, FinishJumpsToTheEndOnce) {
    int completions = 0;
    Tween tween(0, 4, 1.0f, EaseType::ExpoIn, [&] { ++completions; });
    tween.Finish();
    tween.Finish();
    EXPECT_EQ(tween.Value(), 4.0f);
    EXPECT_EQ(completions, 1);
}

TEST(Tween, CompletionCallbackMayRestartTheTween) {
    int completions = 0;
    Tween tween;
    tween = Tween(0, 1, 0.5f, EaseType::Linear, [&] {
        // The lambda refers to the variable, not to the temporary it is assigned from, so it
        // restarts the live tween. The count keeps it from restarting at every completion.
        if (++completions == 1) tween.Restart();
    });
    tween.Advance(0.5);
    // Advance must settle its own state before calling back; marking the tween complete afterwards
    // would undo the restart.
    EXPECT_TRUE(tween.IsRunning());
    EXPECT_EQ(tween.Value(), 0.0f);
    tween.Advance(0.5);
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(tween.IsComplete());
}

TEST(Tween, CompletionCallbackMayDestroyTheTween) {
    auto tween = std::make_unique<Tween>();
    bool completed = false;
    *tween = Tween(0, 2, 0.1f, EaseType::Linear, [&] {
        // The callable still uses its captures after this line, so it must outlive the tween, and
        // Advance may touch no member once it returns.
        tween.reset();
        completed = true;
    });
    EXPECT_EQ(tween->Advance(0.2), 2.0f);
    EXPECT_TRUE(completed);
    EXPECT_EQ(tween, nullptr);
}

TEST(Tween, CustomEaseFunction) {
    Tween tween(0, 10, 1.0f, Tween::Ease([](float t) { return t < 0.5f ? 0.0f : 1.0f; }));
    EXPECT_EQ(tween.Advance(0.25), 0.0f);
    EXPECT_EQ(tween.Advance(0.5), 10.0f);
}

}  // namespace
}  // namespace Vell::Engine
