#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/EditorEvent.h"
#include "engine/core/World.h"

using namespace Vell::Engine;

namespace {

using Calls = std::vector<std::string>;

// Three code listeners "A", "B", "C" on one event; the one at `actor` runs
// `act` the first time it is called.
struct Harness {
    std::unique_ptr<EditorEvent<int>> event = std::make_unique<EditorEvent<int>>();
    std::vector<Rx::Subscription> handles;
    Calls calls;
};

struct InvokeCase {
    const char* name;
    int actor;
    std::function<void(Harness&)> act;
    Calls first;   // calls of the invocation during which act runs
    Calls second;  // calls of the next invocation (none when the event is gone)
};
void PrintTo(const InvokeCase& c, std::ostream* out) { *out << c.name; }

class EditorEventInvoke : public ::testing::TestWithParam<InvokeCase> {};

TEST_P(EditorEventInvoke, ListenersChangedDuringAnInvocation) {
    const InvokeCase& c = GetParam();
    Harness h;
    bool acted = false;
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        h.handles.push_back(h.event->AddListener([&h, &c, &acted, i, name = std::string(names[i])](int) {
            h.calls.push_back(name);
            if (i == c.actor && !acted) {
                acted = true;
                c.act(h);
            }
        }));
    }
    h.event->Invoke(1);
    EXPECT_EQ(h.calls, c.first);
    h.calls.clear();
    if (h.event) h.event->Invoke(2);
    EXPECT_EQ(h.calls, c.second);
    h.handles.clear();  // disposes every handle, whether or not its event still exists
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorEventInvoke,
    ::testing::Values(
        InvokeCase{"RemoveSelf", 1, [](Harness& h) { h.handles[1].Dispose(); }, {"A", "B", "C"}, {"A", "C"}},
        InvokeCase{"RemoveLater", 0, [](Harness& h) { h.handles[2].Dispose(); }, {"A", "B"}, {"A", "B"}},
        InvokeCase{"RemoveEarlier", 2, [](Harness& h) { h.handles[0].Dispose(); }, {"A", "B", "C"}, {"B", "C"}},
        InvokeCase{"AddDuringInvoke", 1,
                   [](Harness& h) { h.handles.push_back(h.event->AddListener([&h](int) { h.calls.push_back("D"); })); },
                   {"A", "B", "C"}, {"A", "B", "C", "D"}},
        InvokeCase{"RemoveAllDuringInvoke", 0, [](Harness& h) { h.event->RemoveAllListeners(); }, {"A"}, {}},
        InvokeCase{"DestroyEventInsideListener", 1, [](Harness& h) { h.event.reset(); }, {"A", "B"}, {}},
        // Replacing a handle by move-assignment disconnects the listener it held.
        InvokeCase{"MoveAssignOverAHandle", 0, [](Harness& h) { h.handles[2] = std::move(h.handles[1]); },
                   {"A", "B"}, {"A", "B"}}),
    [](const ::testing::TestParamInfo<InvokeCase>& info) { return std::string(info.param.name); });

TEST(EditorEventHandles, DisposingAfterTheEventIsGoneDoesNothing) {
    int calls = 0;
    auto event = std::make_unique<EditorEvent<>>();
    Rx::Subscription first = event->AddListener([&calls] { ++calls; });
    Rx::Subscription second = event->AddListener([&calls] { ++calls; });
    event->Invoke();
    ASSERT_EQ(calls, 2);
    event.reset();
    first.Dispose();
    EXPECT_TRUE(first.IsDisposed());
    // `second` ends with the test, after its event.
}

TEST(EditorEventHandles, AMovedHandleKeepsTheListenerUntilItEnds) {
    EditorEvent<> event;
    int calls = 0;
    Rx::Subscription moved;
    {
        Rx::Subscription original = event.AddListener([&calls] { ++calls; });
        moved = std::move(original);
    }  // the emptied original ends here
    event.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.ListenerCount(), 1u);
    moved.Dispose();
    event.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.ListenerCount(), 0u);
}

TEST(EditorEventHandles, AHandleInADisposeBagEndsWithTheBag) {
    EditorEvent<const std::string&> event;
    std::vector<std::string> heard;
    {
        Rx::DisposeBag bag;
        event.AddListener([&heard](const std::string& text) { heard.push_back(text); }).AddTo(bag);
        event.Invoke("kept");
    }
    event.Invoke("dropped");
    EXPECT_EQ(heard, (std::vector<std::string>{"kept"}));
}

// A scene-bound call that destroys its own event: the code listeners are not
// called, and the invocation touches nothing of the destroyed event.
TEST(EditorEventSceneCalls, DestroyingTheEventFromASceneBoundCallStopsTheInvocation) {
    struct Target : Component {};
    World world;
    world.NewScene("Test");
    Target& target = world.CreateObject("Target").AddComponent<Target>();

    auto event = std::make_unique<EditorEvent<>>();
    std::vector<std::string> calls;
    MethodInfo destroy{"Destroy", false, [&](Component&, const Json&) {
                           calls.push_back("scene");
                           event.reset();
                       }};
    PersistentCall call;
    call.target = &target;
    call.method = &destroy;
    event->AddPersistentCall(call);
    event->AddPersistentCall(call);
    Rx::Subscription code = event->AddListener([&calls] { calls.push_back("code"); });

    event->Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"scene"}));
    EXPECT_EQ(event, nullptr);
}

}  // namespace
