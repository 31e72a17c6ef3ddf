/*
 * Checks three ways to wait on game time: a wait that is polled, a timer that calls back once, and
 * a component that raises an event once or repeatedly. The first is tested on a bare clock, the
 * others inside a stepped world, where callbacks arrive during a step. Expected moments are
 * counted in frames of 1/60 s, with a check just before and just after the due frame. Timers are
 * also stopped, reset, forced and left without their owner.
 */
#include <gtest/gtest.h>

#include <memory>

#include "content/utilities/ActionTimer.h"
#include "content/utilities/TimedEvent.h"
#include "content/utilities/WaitForTimer.h"
#include "engine/core/World.h"

using namespace Vell::ChallengeUtility;
using namespace Vell::Engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// An empty component, needed because an action timer has to be given an owner in the world.
class Host : public Component {};

TEST(WaitForTimer, WaitsWhileLessThanTheWaitTimeHasPassed) {
    GameClock clock;
    WaitForTimer wait(clock, 1.0f);
    EXPECT_TRUE(wait.KeepWaiting());
    for (int i = 0; i < 59; ++i) clock.Advance(kFrame);
    EXPECT_TRUE(wait.KeepWaiting());
    clock.Advance(kFrame);  // sixty frames of 1/60 s: one second, up to rounding
    EXPECT_FALSE(wait.KeepWaiting());

    wait.ResetTimer();
    EXPECT_TRUE(wait.KeepWaiting());
    // The clock has not moved since the reset, so it is the forced tick alone that ends the wait.
    wait.ForceTick();
    EXPECT_FALSE(wait.KeepWaiting());
}

TEST(WaitForTimer, StandsStillAtTimeScaleZero) {
    GameClock clock;
    WaitForTimer wait(clock, 0.5f);
    clock.SetTimeScale(0);
    // At normal scale these frames would be ten seconds, twenty times the wait.
    for (int i = 0; i < 600; ++i) clock.Advance(kFrame);
    EXPECT_TRUE(wait.KeepWaiting());
}

struct TimerFixture : ::testing::Test {
    World world;
    Host* host = nullptr;
    int fired = 0;

    void SetUp() override { host = &world.CreateObject("Host").AddComponent<Host>(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Step(kFrame);
    }
};

TEST_F(TimerFixture, ActionTimerCallsBackOnceAfterItsTime) {
    ActionTimer timer(0.5f, *host, [this] { ++fired; });
    EXPECT_TRUE(timer.IsRunning());
    Frames(29);
    EXPECT_EQ(fired, 0);
    Frames(1);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.IsRunning());
    Frames(120);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerFixture, StopResetRestartAndForceTick) {
    // Adds 100 rather than 1, so a stopped timer that fires after all cannot be mistaken for the
    // other timer's count.
    ActionTimer stopped(0.5f, *host, [this] { fired += 100; });
    stopped.StopTimer();

    ActionTimer reset(0.5f, *host, [this] { fired += 1; });
    Frames(20);
    // Twenty of the thirty frames are gone. Without the reset the callback would come ten frames
    // later, within the 29 checked next.
    reset.ResetTime();  // the wait starts again from here
    Frames(29);
    EXPECT_EQ(fired, 0);
    Frames(1);
    EXPECT_EQ(fired, 1);

    reset.RestartTimer();  // a finished timer runs again
    EXPECT_TRUE(reset.IsRunning());
    // The restarted wait would need thirty frames; forced, its callback is there after one.
    reset.ForceTick();
    Frames(1);
    EXPECT_EQ(fired, 2);
    Frames(120);
    EXPECT_EQ(fired, 2);  // the stopped timer never fired
}

// The two ways to lose a timer: its own object is destroyed, or the object that owns it is. Thirty
// frames are well past the twelve that 0.2 s takes.
TEST_F(TimerFixture, NoCallbackOnceTheOwnerOrTheTimerIsGone) {
    auto timer = std::make_unique<ActionTimer>(0.2f, *host, [this] { ++fired; });
    timer.reset();
    Frames(30);
    EXPECT_EQ(fired, 0);

    ActionTimer orphan(0.2f, *host, [this] { ++fired; });
    world.Destroy(&host->Owner());
    Frames(30);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(orphan.IsRunning());
    orphan.RestartTimer();  // safe without its owner; does nothing
    orphan.StopTimer();
    EXPECT_FALSE(orphan.IsRunning());
}

struct TimedEventCase {
    bool repeat;
    bool tickOnStart;
    int framesToFirstTick;  // after the first frame (when it starts)
    int ticksBy181Frames;
};

TEST_F(TimerFixture, TimedEventTicksAsConfigured) {
    const TimedEventCase cases[] = {
        {false, false, 60, 1},
        {false, true, 1, 1},
        {true, false, 60, 3},
        {true, true, 1, 3},  // the forced first tick, then every second
    };
    for (const auto& c : cases) {
        // Each case gets its own world, so neither clock time nor a timer from an earlier case can
        // reach it.
        World caseWorld;
        auto& timed = caseWorld.CreateObject("Timer").AddComponent<TimedEvent>();
        timed._frequency = 1.0f;
        timed._repeat = c.repeat;
        timed._tickOnStart = c.tickOnStart;
        int ticks = 0;
        auto onTick = timed.OnTick().AddListener([&ticks] { ++ticks; });
        caseWorld.Step(kFrame);  // Start
        int frames = 0;
        // The limit turns a timer that never ticks into a failed comparison instead of an endless
        // loop.
        while (ticks == 0 && frames < 400) {
            caseWorld.Step(kFrame);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToFirstTick) << "repeat " << c.repeat << " tickOnStart " << c.tickOnStart;
        // One frame for the start, those counted above and these make 181. A plain repeat ticks at
        // frames 60, 120 and 180 after the start; with a tick on start it is 1, 61 and 121, and
        // the next, at 181, falls just outside. Both therefore count three.
        for (int i = 0; i < 181 - 1 - frames; ++i) caseWorld.Step(kFrame);  // to 181 frames in all
        EXPECT_EQ(ticks, c.ticksBy181Frames) << "repeat " << c.repeat << " tickOnStart " << c.tickOnStart;
    }
}

}  // namespace
