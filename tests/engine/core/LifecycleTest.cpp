/*
 * Drives fresh worlds through creation, activation, frames, scene changes and destruction, and
 * checks what components and lookups see at each point. Most of the order checks rest on one
 * device: tracer components append "tag:event" strings to a vector owned by the test, so calls
 * from several objects land in one ordered record. The helper that makes a traced object connects
 * it to that vector before attaching it, because attaching to an active object runs callbacks at
 * once. Tests clear the vector after their setup, so a later comparison covers just the calls made
 * since then.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/log/Log.h"

using namespace Vell::Engine;

namespace {

// Turns lifecycle callbacks into strings, so a whole run can be compared as one list. The vector
// is borrowed and may be shared by several tracers; the tag tells their entries apart.
struct Tracer : Component {
    std::vector<std::string>* trace = nullptr;
    std::string tag;
    void Log(const char* what) {
        // A tracer added through AddComponent<T>() on an active object wakes before its caller can
        // set the pointer, as the reader and maker do in the last test. Those early callbacks are
        // dropped here instead of dereferencing null.
        if (trace) trace->push_back(tag + ":" + what);
    }
    void Awake() override { Log("awake"); }
    void OnEnable() override { Log("enable"); }
    void Start() override { Log("start"); }
    void Update() override { Log("update"); }
    void OnDisable() override { Log("disable"); }
    void OnDestroy() override { Log("destroy"); }
};

// Components added to an active object wake at once, so give them their trace first.
struct TracedObject {
    GameObject* object;
    Tracer* tracer;
};

// The world owns both the object and the tracer; the returned pointers are plain views that go
// stale once the world destroys them. A null parent makes a root object.
TracedObject Make(World& world, std::vector<std::string>& trace, const std::string& tag, GameObject* parent = nullptr,
                  bool active = true) {
    GameObject& object = world.CreateObject(tag, parent);
    // Set while the object has no components, so an object made inactive has not been active by
    // the time its tracer arrives, and Awake stays pending.
    object.SetActiveSelfUnnotified(active);
    auto tracer = std::make_unique<Tracer>();
    tracer->trace = &trace;
    tracer->tag = tag;
    // Taken before the move below, which leaves the unique_ptr null.
    Tracer* raw = tracer.get();
    object.AddComponent(std::move(tracer));
    return {&object, raw};
}

TEST(Lifecycle, RunsInOrderAndDestroysAtTheEndOfTheFrame) {
    World world;
    std::vector<std::string> trace;
    auto [object, tracer] = Make(world, trace, "a");
    EXPECT_EQ(trace, (std::vector<std::string>{"a:awake", "a:enable"}));
    // The first frame runs the pending Start and then Update; the second runs Update alone, which
    // gives one start and two updates in the list.
    world.Step(0.1);
    world.Step(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"a:awake", "a:enable", "a:start", "a:update", "a:update"}));
    trace.clear();

    struct Destroyer : Component {
        GameObject* victim = nullptr;
        void Update() override {
            if (victim) GetWorld().Destroy(victim);
            // The request is made once. In later frames the object is gone, and the old pointer
            // must not be passed to Destroy again.
            victim = nullptr;
        }
    };
    world.CreateObject("killer").AddComponent<Destroyer>().victim = object;
    world.Step(0.1);
    // Destroyed during the frame: it still updated, and went at the frame's end.
    EXPECT_EQ(trace, (std::vector<std::string>{"a:update", "a:disable", "a:destroy"}));
    EXPECT_EQ(world.Find("a"), nullptr);
}

TEST(Lifecycle, InactiveObjectsWakeWhenFirstActivated) {
    World world;
    std::vector<std::string> trace;
    auto [parent, parentTracer] = Make(world, trace, "p", nullptr, false);
    // The child is active in its own right, yet stays asleep because its parent is not.
    Make(world, trace, "c", parent);
    EXPECT_TRUE(trace.empty());
    world.Step(0.1);
    EXPECT_TRUE(trace.empty());
    // Activation finishes one object before going down to its children: the parent gets awake and
    // enable, then the child gets the same pair.
    parent->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"p:awake", "p:enable", "c:awake", "c:enable"}));
    trace.clear();
    parent->SetActive(false);
    EXPECT_EQ(trace, (std::vector<std::string>{"p:disable", "c:disable"}));
    trace.clear();
    // Awake is not repeated on a second activation. Start is still due, since no frame ran while
    // the objects were active, and both Starts come before either Update.
    parent->SetActive(true);
    world.Step(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"p:enable", "c:enable", "p:start", "c:start", "p:update", "c:update"}));
}

TEST(Lifecycle, DisabledComponentsNeitherStartNorUpdate) {
    World world;
    std::vector<std::string> trace;
    auto [object, tracer] = Make(world, trace, "a");
    // Disabled before its first frame, so Start has not run yet. It is held back, not lost: the
    // first frame after enabling runs it ahead of Update.
    tracer->SetEnabled(false);
    trace.clear();
    world.Step(0.1);
    EXPECT_TRUE(trace.empty());
    tracer->SetEnabled(true);
    world.Step(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"a:enable", "a:start", "a:update"}));
}

TEST(Lifecycle, FindsObjectsByNameRespectingActiveFlags) {
    World world;
    GameObject& root = world.CreateObject("Root");
    GameObject& hidden = root.CreateChild("Hidden");
    hidden.CreateChild("Deep");
    hidden.SetActive(false);
    EXPECT_EQ(world.Find("Root"), &root);
    // Deep is active itself but sits under an inactive parent, which is enough to hide it from a
    // plain Find. Passing true includes such objects.
    EXPECT_EQ(world.Find("Deep"), nullptr);
    EXPECT_NE(world.Find("Deep", true), nullptr);
    // The path given to FindChild starts below the object it is called on, while Path() starts at
    // the root's own name. FindChild also passes through inactive objects without a flag.
    EXPECT_EQ(root.FindChild("Hidden/Deep")->Name(), "Deep");
    EXPECT_EQ(root.FindChild("Hidden/Deep")->Path(), "Root/Hidden/Deep");
    EXPECT_EQ(root.FindChild("Nope"), nullptr);
}

TEST(Lifecycle, SurvivorsOutliveSceneChangesAndLoadsAreAnnounced) {
    World world;
    // The position in this list is the index that listeners receive: Review is second, so its load
    // is announced as 1.
    world.SetSceneList({"Start", "Review"});
    std::vector<std::string> trace;
    world.NewScene("Start");
    auto [keeper, keeperTracer] = Make(world, trace, "Game Controller");
    world.DontDestroyOnLoad(*keeper);
    Make(world, trace, "Local");
    std::vector<std::pair<std::string, int>> loads;
    // The returned handle has to be kept in a variable, because the listener is disconnected when
    // the handle ends.
    auto onLoaded = world.AddSceneLoadedListener([&](const std::string& name, int index) { loads.emplace_back(name, index); });
    trace.clear();
    world.NewScene("Review");
    // The keeper adds nothing here: surviving a scene change involves no disable and enable pair.
    EXPECT_EQ(trace, (std::vector<std::string>{"Local:disable", "Local:destroy"}));
    EXPECT_NE(world.Find("Game Controller"), nullptr);
    EXPECT_EQ(world.Find("Local"), nullptr);
    EXPECT_EQ(loads, (std::vector<std::pair<std::string, int>>{{"Review", 1}}));
    EXPECT_EQ(world.ActiveScene().Name(), "Review");
}

TEST(Lifecycle, ComponentDestructionIsDeferredAndRemovesOnlyThatComponent) {
    World world;
    std::vector<std::string> trace;
    auto [object, tracer] = Make(world, trace, "a");
    world.Step(0.1);
    trace.clear();
    world.Destroy(tracer);
    EXPECT_EQ(object->GetComponent<Tracer>(), nullptr);  // hidden from lookups at once
    // Carries out pending destructions without running a frame, so no update entry can appear in
    // the trace.
    world.FlushDestroyed();
    EXPECT_EQ(trace, (std::vector<std::string>{"a:disable", "a:destroy"}));
    EXPECT_EQ(world.Find("a"), object);
    EXPECT_TRUE(object->Components().empty());
}

TEST(Lifecycle, WeakReferencesReadNullAfterDestruction) {
    World world;
    GameObject& object = world.CreateObject("gone");
    Weak<GameObject> weak(&object);
    EXPECT_EQ(weak.Get(), &object);
    world.Destroy(&object);
    world.Step(0.1);
    // The plain reference to the object is dangling by now; the weak one can still be asked and
    // reads null.
    EXPECT_EQ(weak.Get(), nullptr);
}

TEST(Lifecycle, NamedMessagesReachTheObjectOnTheNextFrame) {
    World world;
    struct Receiver : Component {
        std::vector<std::string> got;
        void Awake() override {
            // Awake runs inside AddComponent, so the handler is in place before the test posts its
            // first message.
            RegisterMessage("ReceivedCorrectWordIndex", [this](const std::string& text) { got.push_back(text); });
        }
    };
    auto& receiver = world.CreateObject("SpeechController").AddComponent<Receiver>();
    world.Messages().PostNamed("SpeechController", "ReceivedCorrectWordIndex", "3");
    // No object has this name. Its message must neither reach the receiver nor stop the other
    // delivery; stderr output is off during the step that handles it.
    world.Messages().PostNamed("Nobody", "ReceivedCorrectWordIndex", "4");
    EXPECT_TRUE(receiver.got.empty());
    Log::SetStderrEnabled(false);
    world.Step(0.1);
    Log::SetStderrEnabled(true);
    EXPECT_EQ(receiver.got, std::vector<std::string>{"3"});
}

}  // namespace

namespace {

// At the program's end every object goes through its handlers, the scene's
// first, then the surviving ones, with the services still there.
TEST(Lifecycle, DestroyingAllObjectsRunsEveryHandlerWhileServicesRemain) {
    struct Marker {
        int value = 7;
    };
    struct UsesService : Tracer {
        int* seen = nullptr;
        void OnDestroy() override {
            Tracer::OnDestroy();
            // The target of seen is written whenever a Marker is registered, so the test sets the
            // pointer before destroying anything. The value 7 arriving there proves the table was
            // still filled.
            if (Marker* marker = GetWorld().Services().TryGet<Marker>()) *seen = marker->value;
        }
    };
    // Creates a traced object from inside a destroy handler, to check that the sweep also takes
    // objects that did not exist when it began.
    struct MakesAnother : Tracer {
        std::vector<std::string>* into = nullptr;
        void OnDestroy() override {
            Tracer::OnDestroy();
            Make(GetWorld(), *into, "late");  // made while the scene goes
        }
    };
    World world;
    world.Services().Emplace<Marker>();
    std::vector<std::string> trace;
    auto [kept, keptTracer] = Make(world, trace, "kept");
    world.DontDestroyOnLoad(*kept);
    // The inner call runs first and supplies the parent, so the child hangs below the root.
    Make(world, trace, "child", Make(world, trace, "root").object);
    Make(world, trace, "inactive", nullptr, false);  // never woke: no handlers to run
    int seen = 0;
    auto& reader = world.CreateObject("reader").AddComponent<UsesService>();
    reader.trace = &trace;
    reader.tag = "reader";
    reader.seen = &seen;
    auto& maker = world.CreateObject("maker").AddComponent<MakesAnother>();
    maker.trace = &trace;
    maker.tag = "maker";
    maker.into = &trace;
    world.Step(0.1);
    trace.clear();

    world.DestroyAllObjects();
    const std::vector<std::string> expected = {
        "root:disable", "child:disable", "child:destroy", "root:destroy",  // children go before their parent
        "reader:disable", "reader:destroy", "maker:disable", "maker:destroy",
        "late:awake",   "late:enable", "late:disable", "late:destroy",  // made by a handler, gone too
        "kept:disable", "kept:destroy",
    };
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(seen, 7);
    int left = 0;
    // Counts what remains, which also covers the inactive object: it left no trace entries that
    // could prove its removal.
    world.ForEachObject([&](GameObject&) { ++left; });
    EXPECT_EQ(left, 0);
}

}  // namespace
