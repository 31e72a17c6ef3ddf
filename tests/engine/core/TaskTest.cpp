/*
 * Runs coroutine tasks on a component and steps the world by fixed amounts, so the exact frame in
 * which a wait ends can be checked. Tasks append marks to a shared vector, whose contents and
 * order show what has resumed. The cases cover scaled and real time, the ways to stop a task,
 * tasks waiting on other tasks, the end of a frame, and failures. Frame counts follow from the
 * step length: 60 frames make one second, so a wait of 0.5 s takes 30.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/log/Log.h"

using namespace Vell::Engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class Host : public Component {};

// Gives each test a world with one active object whose component owns the tasks.
struct TaskFixture : ::testing::Test {
    World world;
    Host* host = nullptr;
    std::vector<std::string> trace;

    void SetUp() override { host = &world.CreateObject("Host").AddComponent<Host>(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Step(kFrame);
    }
};

// The mark is taken by value because the coroutine outlives the call that made it. The trace, the
// clock and resumedAt are borrowed and must live until the task ends or is stopped.
Task WaitThenMark(double seconds, std::vector<std::string>& trace, std::string mark, const GameClock* clock = nullptr,
                  double* resumedAt = nullptr) {
    co_await WaitForSeconds{seconds};
    if (clock && resumedAt) *resumedAt = clock->Time();
    trace.push_back(std::move(mark));
}

TEST_F(TaskFixture, HalfSecondWaitResumesOnFirstFrameAtOrAfterIt) {
    double resumedAt = -1;
    host->StartTask(WaitThenMark(0.5, trace, "done", &world.Clock(), &resumedAt));
    // 29 frames reach about 0.483 s, short of the wait; the 30th reaches 0.5 s and must already
    // resume the task.
    Frames(29);
    EXPECT_TRUE(trace.empty()) << "resumed before 0.5 s at t=" << world.Clock().Time();
    Frames(1);
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_NEAR(resumedAt, 0.5, 1e-9);
}

TEST_F(TaskFixture, OddFrameTimeResumesOnFirstFrameAfterTheWait) {
    double resumedAt = -1;
    host->StartTask(WaitThenMark(0.5, trace, "done", &world.Clock(), &resumedAt));
    // Three steps reach 0.45 s and the fourth 0.60 s, so the task resumes late, not in between.
    // The limit of 10 ends the loop if it does not resume at all.
    for (int i = 0; i < 10 && trace.empty(); ++i) world.Step(0.15);  // 0.15, 0.30, 0.45, 0.60
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_NEAR(resumedAt, 0.6, 1e-9);
}

TEST_F(TaskFixture, NeverResumesAtTimeScaleZeroButRealtimeWaitsDo) {
    world.Clock().SetTimeScale(0);
    host->StartTask(WaitThenMark(0.5, trace, "scaled"));
    // The lambda takes the vector as a parameter and captures nothing. The closure dies at the end
    // of this statement while the coroutine lives on, so a captured variable would be read from a
    // dead object.
    host->StartTask([](std::vector<std::string>& t) -> Task {
        co_await WaitForSecondsRealtime{0.5};
        t.push_back("realtime");
    }(trace));
    // Ten seconds of real time pass while game time stands still, so the scaled wait has made no
    // progress and needs its full 30 frames afterwards.
    Frames(600);
    EXPECT_EQ(trace, std::vector<std::string>{"realtime"});
    world.Clock().SetTimeScale(1);
    Frames(30);
    EXPECT_EQ(trace, (std::vector<std::string>{"realtime", "scaled"}));
}

TEST_F(TaskFixture, StoppedTasksNeverResume) {
    struct Case {
        const char* how;
    };
    for (const char* how : {"handle", "name", "owner destroyed", "owner deactivated"}) {
        World local;
        GameObject& object = local.CreateObject("Owner");
        Host& owner = object.AddComponent<Host>();
        std::vector<std::string> marks;
        TaskHandle handle = owner.StartTask(WaitThenMark(0.1, marks, "resumed"), "blink");
        // One frame is about 0.017 s, so the task is stopped in the middle of its 0.1 s wait. The
        // 60 frames that follow would be ample for it to resume.
        local.Step(kFrame);
        std::string which = how;
        if (which == "handle") owner.StopTask(handle);
        if (which == "name") owner.StopTask("blink");
        if (which == "owner destroyed") local.Destroy(&object);
        if (which == "owner deactivated") object.SetActive(false);
        for (int i = 0; i < 60; ++i) local.Step(kFrame);
        EXPECT_TRUE(marks.empty()) << "stopped by " << how;
        EXPECT_FALSE(handle.IsRunning()) << "stopped by " << how;
    }
}

TEST_F(TaskFixture, TasksResumeInStartOrder) {
    // All four waits end in the same frame, the 12th (12/60 = 0.2 s), so the start order alone
    // decides the order of the marks.
    for (const char* name : {"a", "b", "c", "d"}) host->StartTask(WaitThenMark(0.2, trace, name));
    Frames(12);
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(TaskFixture, RunsAtOnceUpToItsFirstWaitAndNeverFinishesAWaitInTheSameFrame) {
    host->StartTask([](std::vector<std::string>& t) -> Task {
        t.push_back("started");
        // Even a wait of zero suspends the task until the next frame, which is why "started"
        // stands alone before any step.
        co_await WaitForSeconds{0};
        t.push_back("after zero wait");
        co_await NextFrame{};
        t.push_back("next frame");
    }(trace));
    EXPECT_EQ(trace, std::vector<std::string>{"started"});
    Frames(1);
    EXPECT_EQ(trace.back(), "after zero wait");
    Frames(1);
    EXPECT_EQ(trace.back(), "next frame");
}

Task Child(std::vector<std::string>& trace) {
    trace.push_back("child start");
    co_await WaitForSeconds{0.1};
    trace.push_back("child end");
}

TEST_F(TaskFixture, AwaitedChildRunsInlineAndParentContinuesWhenItEnds) {
    host->StartTask([](std::vector<std::string>& t) -> Task {
        t.push_back("parent start");
        // Awaiting a Task directly runs it at once as part of the parent. After 6 frames its 0.1 s
        // is over, and the parent continues in that same frame.
        co_await Child(t);
        t.push_back("parent end");
    }(trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"parent start", "child start"}));
    Frames(6);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
}

TEST_F(TaskFixture, StoppingParentStopsAwaitedChild) {
    TaskHandle parent = host->StartTask([](std::vector<std::string>& t) -> Task {
        co_await Child(t);
        t.push_back("parent end");
    }(trace));
    // The parent is suspended inside the child here, so stopping it must end both; the running
    // count of zero confirms that nothing is left behind.
    parent.Stop();
    Frames(30);
    EXPECT_EQ(trace, std::vector<std::string>{"child start"});
    EXPECT_EQ(world.Tasks().RunningCount(), 0u);
}

TEST_F(TaskFixture, WaitingOnAnotherTaskResumesWhenItEnds) {
    TaskHandle first = host->StartTask(WaitThenMark(0.25, trace, "first"));
    host->StartTask([](TaskHandle other, std::vector<std::string>& t) -> Task {
        // Waits on a handle to a task that was started separately. 14 frames give 0.233 s and the
        // 15th gives 0.25 s, when the first task ends and this one follows in the same frame.
        co_await other;
        t.push_back("second");
    }(first, trace));
    Frames(14);
    EXPECT_TRUE(trace.empty());
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
}

TEST_F(TaskFixture, EndOfFrameWaitResumesAfterUpdatesOfTheSameFrame) {
    struct Recorder : Component {
        std::vector<std::string>* trace = nullptr;
        void Update() override { trace->push_back("update"); }
    };
    auto& recorder = world.CreateObject("Recorder").AddComponent<Recorder>();
    recorder.trace = &trace;
    Frames(1);  // the recorder starts
    trace.clear();
    host->StartTask([](std::vector<std::string>& t) -> Task {
        co_await EndOfFrame{};
        t.push_back("end of frame");
    }(trace));
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"update", "end of frame"}));
}

TEST_F(TaskFixture, ThrowingTaskIsLoggedAndEnds) {
    Log::SetStderrEnabled(false);
    TaskHandle handle = host->StartTask([]() -> Task {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }(), "faulty");
    // The exception is thrown during a frame and must not leave Step, or the test would fail here.
    Frames(2);
    Log::SetStderrEnabled(true);
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(TaskFixture, StartingOnAnInactiveObjectDoesNothing) {
    host->Owner().SetActive(false);
    Log::SetStderrEnabled(false);
    // A zero wait would be over after one frame, so three frames with an empty trace show the task
    // was not kept. The handle is invalid from the start.
    TaskHandle handle = host->StartTask(WaitThenMark(0, trace, "ran"));
    Log::SetStderrEnabled(true);
    Frames(3);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_TRUE(trace.empty());
}

}  // namespace
