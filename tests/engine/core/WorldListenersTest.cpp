/*
 * Checks the subscription handles that a world returns for its frame systems and scene-loaded
 * listeners. The same two tests run for four kinds of listener, each described by a function that
 * adds one and a function that makes the world call it. A separate test fixes the order in which
 * systems of different phases run within one frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace Vell::Engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Hides the different signatures behind one shape, so that the tests below need not know which
// kind they are handling.
struct ListenerKind {
    const char* name;
    std::function<Rx::Subscription(World&, std::function<void()>)> add;
    std::function<void(World&)> trigger;  // makes the world call its listeners of this kind once
};
// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter, instead
// of its raw bytes.
void PrintTo(const ListenerKind& kind, std::ostream* out) { *out << kind.name; }

class WorldListeners : public ::testing::TestWithParam<ListenerKind> {};

TEST_P(WorldListeners, TheHandleDisconnectsWhenItEnds) {
    const ListenerKind& kind = GetParam();
    auto world = std::make_unique<World>();
    world->NewScene("Start");
    int calls = 0;
    {
        Rx::Subscription handle = kind.add(*world, [&calls] { ++calls; });
        kind.trigger(*world);
        EXPECT_EQ(calls, 1);
    }
    kind.trigger(*world);
    EXPECT_EQ(calls, 1);

    // A handle that outlives its world ends without touching it.
    Rx::Subscription outliving = kind.add(*world, [&calls] { ++calls; });
    // The handle is still connected when the world goes, so disposing of it afterwards must not
    // reach into the destroyed world.
    world.reset();
    outliving.Dispose();
    EXPECT_EQ(calls, 1);
}

TEST_P(WorldListeners, OneEndedByAnEarlierListenerIsNotCalled) {
    const ListenerKind& kind = GetParam();
    World world;
    world.NewScene("Start");
    std::vector<std::string> calls;
    // Declared ahead of the first listener, which captures it by reference; it is filled in before
    // the trigger runs. The second listener is then removed in the middle of the round, and the
    // third must still get its turn.
    Rx::Subscription second;
    Rx::Subscription first = kind.add(world, [&] {
        calls.push_back("first");
        second.Dispose();
    });
    second = kind.add(world, [&] { calls.push_back("second"); });
    Rx::Subscription third = kind.add(world, [&] { calls.push_back("third"); });
    kind.trigger(world);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
}

// A free function with the phase in front, so that bind_front can fix the phase and leave the
// (World&, listener) call that ListenerKind expects.
Rx::Subscription AddSystemAt(FramePhase phase, World& world, std::function<void()> listener) {
    return world.AddSystem(phase, std::move(listener));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WorldListeners,
    ::testing::Values(
        ListenerKind{"InputSystem", std::bind_front(AddSystemAt, FramePhase::Input), [](World& w) { w.Step(kFrame); }},
        ListenerKind{"AfterUpdateSystem", std::bind_front(AddSystemAt, FramePhase::AfterUpdate),
                     [](World& w) { w.Step(kFrame); }},
        ListenerKind{"RenderSystem", std::bind_front(AddSystemAt, FramePhase::Render), [](World& w) { w.Step(kFrame); }},
        ListenerKind{"SceneLoaded",
                     [](World& w, std::function<void()> listener) {
                         // The scene's name and index are dropped, since the shared tests just
                         // count calls.
                         return w.AddSceneLoadedListener([listener](const std::string&, int) { listener(); });
                     },
                     [](World& w) { w.NewScene("Next"); }}),
    [](const ::testing::TestParamInfo<ListenerKind>& info) { return std::string(info.param.name); });

TEST(WorldSystems, RunInPhaseOrderAndInTheOrderAdded) {
    World world;
    world.NewScene("Start");
    std::vector<std::string> calls;
    // Keeps the four subscriptions alive until the test ends; as unheld temporaries they would
    // disconnect before the step.
    Rx::DisposeBag bag;
    world.AddSystem(FramePhase::Render, [&] { calls.push_back("render"); }).AddTo(bag);
    // The two input systems are added on either side of another phase and after the render one, so
    // the expected order can come neither from plain adding order nor from chance.
    world.AddSystem(FramePhase::Input, [&] { calls.push_back("input 1"); }).AddTo(bag);
    world.AddSystem(FramePhase::AfterUpdate, [&] { calls.push_back("after update"); }).AddTo(bag);
    world.AddSystem(FramePhase::Input, [&] { calls.push_back("input 2"); }).AddTo(bag);
    world.Step(kFrame);
    EXPECT_EQ(calls, (std::vector<std::string>{"input 1", "input 2", "after update", "render"}));
}

}  // namespace
