/*
 * Pins down the contract of the event bus: who is called, in which order, and what happens when
 * handlers come, go or throw in the middle of a publish. Handlers write into a log or counter
 * owned by the test, so most cases publish, then compare that record with the exact expected
 * order. The later tests cover how a world finds its bus, by registration or through a
 * process-wide finder, and how long that link lasts. The last part checks how audio events turn a
 * stored clip name into a resource path when it is read.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "services/events/Events.h"

using namespace Vell::Events;
namespace Engine = Vell::Engine;

namespace {

// Each method appends the name plus its own suffix to a shared log, so one vector shows who was
// called, through which method and in what order. The log is borrowed and must outlive the
// recorder.
struct Recorder {
    std::vector<std::string>* log;
    std::string name;
    void OnFinished(AudioFinishedPlayingEvent&) { log->push_back(name); }
    void OnAnyEvent(GameEvent&) { log->push_back(name + ":base"); }
    void OnPlay(PlayAudioEvent&) { log->push_back(name + ":play"); }
    void OnPlayConst(const PlayAudioEvent&) { log->push_back(name + ":playConst"); }
};

struct AudioService {
    float length = 0;
    // Takes the event by non-const reference because the handler's answer travels back inside the
    // event.
    void OnPlayAudio(PlayAudioEvent& e) { e.SetAudioLength(length); }
};

struct BaseHandler {
    int calls = 0;
    void OnPaused(PauseApplicationEvent&) { ++calls; }
};
// Adds nothing of its own, so &DerivedHandler::OnPaused and &BaseHandler::OnPaused are the same
// member pointer, with BaseHandler as its class.
struct DerivedHandler : BaseHandler {};

class EventBus : public ::testing::Test {
protected:
    EventController bus;
    std::vector<std::string> log;
};

}  // namespace

// Delivery goes by the exact event type. A handler for GameEvent is not a catch-all, so the log
// stays empty when a PlayAudioEvent is published.
TEST_F(EventBus, BaseClassHandlerDoesNotReceiveDerivedEvents) {
    Recorder r{&log, "r"};
    bus.Subscribe(EventDelegate<GameEvent>(&r, &Recorder::OnAnyEvent));
    bus.Publish(PlayAudioEvent("Line1"));
    EXPECT_TRUE(log.empty());
}

TEST_F(EventBus, SameObjectAndMethodIsOneHandler) {
    Recorder r{&log, "r"};
    bus.Subscribe(&r, &Recorder::OnFinished);
    bus.Subscribe(&r, &Recorder::OnFinished);
    bus.Publish(AudioFinishedPlayingEvent());
    EXPECT_EQ(log, std::vector<std::string>{"r"});
    // Removal compares object and method, not delegate instances, so callers need not keep the
    // delegate they subscribed with. One removal is enough, because the second Subscribe added no
    // entry.
    bus.UnSubscribe(&r, &Recorder::OnFinished);  // a freshly made delegate finds it
    bus.Publish(AudioFinishedPlayingEvent());
    EXPECT_EQ(log, std::vector<std::string>{"r"});
    EXPECT_EQ(bus.HandlerCount(typeid(AudioFinishedPlayingEvent)), 0u);
}

TEST_F(EventBus, HandlerIdentityDistinguishesObjectsAndMethods) {
    Recorder a{&log, "a"};
    Recorder b{&log, "b"};
    bus.Subscribe(&a, &Recorder::OnPlay);
    bus.Subscribe(&a, &Recorder::OnPlayConst);
    bus.Subscribe(&b, &Recorder::OnPlay);
    // Removes just one of three entries: the same object with another method, and the same method
    // on another object, both stay and keep their order.
    bus.UnSubscribe(&a, &Recorder::OnPlay);
    bus.Publish(PlayAudioEvent("x"));
    EXPECT_EQ(log, (std::vector<std::string>{"a:playConst", "b:play"}));
}

TEST_F(EventBus, MethodOfBaseClassThroughDerivedObject) {
    DerivedHandler d;
    bus.Subscribe(&d, &DerivedHandler::OnPaused);
    bus.Subscribe(&d, &BaseHandler::OnPaused);  // same method: ignored
    bus.Publish(PauseApplicationEvent());
    EXPECT_EQ(d.calls, 1);
    bus.UnSubscribe(&d, &BaseHandler::OnPaused);
    bus.Publish(PauseApplicationEvent());
    EXPECT_EQ(d.calls, 1);
}

TEST_F(EventBus, NamedCallableHandlersUseTheirNameAsIdentity) {
    int calls = 0;
    int owner = 0;
    // Every call builds a new lambda, and callables can't be compared. The owner's address and the
    // name therefore decide whether two delegates are the same; the int serves only as an address.
    auto make = [&] { return EventDelegate<LevelLoadedEvent>(&owner, "OnLevelLoaded", [&](LevelLoadedEvent&) { ++calls; }); };
    bus.Subscribe(make());
    bus.Subscribe(make());
    bus.Publish(LevelLoadedEvent(3));
    EXPECT_EQ(calls, 1);
    bus.UnSubscribe(make());
    bus.Publish(LevelLoadedEvent(3));
    EXPECT_EQ(calls, 1);
}

TEST_F(EventBus, HandlersRunInSubscriptionOrderAndResubscribeKeepsFirstPlace) {
    Recorder a{&log, "a"};
    Recorder b{&log, "b"};
    Recorder c{&log, "c"};
    bus.Subscribe(&b, &Recorder::OnFinished);
    bus.Subscribe(&a, &Recorder::OnFinished);
    bus.Subscribe(&c, &Recorder::OnFinished);
    // b is already in the list, so this changes nothing. Moving it to the end would give a, c, b
    // instead of b, a, c.
    bus.Subscribe(&b, &Recorder::OnFinished);
    bus.Publish(AudioFinishedPlayingEvent());
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(EventBus, SelfUnsubscribeDuringPublishCalledOnceOthersStillCalled) {
    int oneShot = 0;
    int other = 0;
    int owner = 0;
    EventDelegate<LevelLoadedEvent> self(&owner, "OnLevelLoaded", [&](LevelLoadedEvent&) {
        ++oneShot;
        // The callable may be null here, since removal looks only at owner and name. The handler
        // takes itself out while the bus is still going through its handlers, and that must not
        // make the bus skip the next one: the first publish gives 1 and 1, the second leaves
        // oneShot at 1 and raises other to 2.
        bus.UnSubscribe(EventDelegate<LevelLoadedEvent>(&owner, "OnLevelLoaded", nullptr));
    });
    bus.Subscribe(self);
    bus.Subscribe(EventDelegate<LevelLoadedEvent>(&other, "Count", [&](LevelLoadedEvent&) { ++other; }));
    bus.Publish(LevelLoadedEvent(1));
    bus.Publish(LevelLoadedEvent(2));
    EXPECT_EQ(oneShot, 1);
    EXPECT_EQ(other, 2);
}

// A publish works with the handlers as they stood when it began. Removing a handler from inside
// another one thus takes effect at the next publish, and the removed object must stay alive until
// the current one ends. Here the first publish logs "b" and the second logs nothing.
TEST_F(EventBus, HandlerRemovedDuringPublishIsStillCalledInThatPublish) {
    Recorder b{&log, "b"};
    int owner = 0;
    bus.Subscribe(EventDelegate<AudioFinishedPlayingEvent>(&owner, "RemoveB", [&](AudioFinishedPlayingEvent&) {
        bus.UnSubscribe(&b, &Recorder::OnFinished);
    }));
    bus.Subscribe(&b, &Recorder::OnFinished);
    bus.Publish(AudioFinishedPlayingEvent());
    bus.Publish(AudioFinishedPlayingEvent());
    EXPECT_EQ(log, std::vector<std::string>{"b"});
}

TEST_F(EventBus, HandlerAddedDuringPublishIsCalledFromTheNextPublish) {
    Recorder late{&log, "late"};
    int owner = 0;
    bus.Subscribe(EventDelegate<AudioFinishedPlayingEvent>(&owner, "AddLate", [&](AudioFinishedPlayingEvent&) {
        log.push_back("adder");
        // This runs in each publish, but the repeated subscription in the second one is ignored.
        // The first publish logs only "adder"; the second logs "adder" and then "late".
        bus.Subscribe(&late, &Recorder::OnFinished);
    }));
    bus.Publish(AudioFinishedPlayingEvent());
    EXPECT_EQ(log, std::vector<std::string>{"adder"});
    bus.Publish(AudioFinishedPlayingEvent());
    EXPECT_EQ(log, (std::vector<std::string>{"adder", "adder", "late"}));
}

TEST_F(EventBus, PublisherReadsTheValueAHandlerWrote) {
    AudioService audio{2.5f};
    bus.Subscribe(&audio, &AudioService::OnPlayAudio);
    // Needs a named event: the length is read from the same object after Publish returns, which a
    // temporary would not allow.
    PlayAudioEvent e("EP1_Line3");
    EXPECT_EQ(e.AudioLength(), 0.0f);
    bus.Publish(e);
    EXPECT_EQ(e.AudioLength(), 2.5f);
}

// Neither publishing without handlers nor removing an unknown handler is an error, so callers need
// not check first.
TEST_F(EventBus, NoSubscribersAndUnknownUnsubscribeDoNothing) {
    Recorder r{&log, "r"};
    bus.Publish(QuitChallengeEvent());
    bus.UnSubscribe(&r, &Recorder::OnFinished);
    EXPECT_EQ(bus.HandlerCount(typeid(QuitChallengeEvent)), 0u);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventBus, FailingHandlerEndsThePublishAndReachesThePublisher) {
    Recorder after{&log, "after"};
    int owner = 0;
    bus.Subscribe(EventDelegate<AudioFinishedPlayingEvent>(&owner, "Fail", [](AudioFinishedPlayingEvent&) {
        throw std::runtime_error("handler failed");
    }));
    bus.Subscribe(&after, &Recorder::OnFinished);
    // The exception passes through Publish to the caller, and handlers later in the order are not
    // called for this event. "after" therefore leaves no entry in the log.
    EXPECT_THROW(bus.Publish(AudioFinishedPlayingEvent()), std::runtime_error);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventBus, ScopedSubscriptionUnsubscribesAndMayOutliveTheBus) {
    Recorder r{&log, "r"};
    {
        // The bag ends with this block and takes the subscription with it, so the log holds one
        // "r" although two events are published.
        Vell::Engine::Rx::DisposeBag bag;
        bus.SubscribeScoped(EventDelegate<AudioFinishedPlayingEvent>(&r, &Recorder::OnFinished)).AddTo(bag);
        bus.Publish(AudioFinishedPlayingEvent());
    }
    bus.Publish(AudioFinishedPlayingEvent());
    EXPECT_EQ(log, std::vector<std::string>{"r"});

    Vell::Engine::Rx::Subscription outliving;
    {
        EventController shortLived;
        // The handle moves out to a variable that lives longer than the bus, so its later Dispose
        // has to cope with a bus that no longer exists.
        outliving = shortLived.SubscribeScoped(EventDelegate<AudioFinishedPlayingEvent>(&r, &Recorder::OnFinished));
    }
    outliving.Dispose();  // the bus is gone: nothing to do, no crash
    EXPECT_TRUE(outliving.IsDisposed());
}

// Register answers whether this bus is now the world's bus. It is true for the first one and for
// the same one again, and false for another while the first lives. The destruction of the first
// clears the entry, so Instance returns null afterwards.
TEST(EventBusInstance, FirstRegisteredBusStaysUntilDestroyed) {
    Engine::World world;
    ASSERT_EQ(EventController::Instance(world), nullptr);
    {
        EventController first;
        EXPECT_TRUE(first.Register(world));
        EventController second;
        EXPECT_FALSE(second.Register(world));
        EXPECT_TRUE(first.Register(world));  // again: still the one
        EXPECT_EQ(EventController::Instance(world), &first);
    }
    EXPECT_EQ(EventController::Instance(world), nullptr);
}

TEST(EventBusInstance, EachWorldHasItsOwnBus) {
    Engine::World one;
    Engine::World two;
    EventController busOfOne;
    EventController busOfTwo;
    EXPECT_TRUE(busOfOne.Register(one));
    EXPECT_TRUE(busOfTwo.Register(two));
    EXPECT_EQ(EventController::Instance(one), &busOfOne);
    EXPECT_EQ(EventController::Instance(two), &busOfTwo);
}

// The world goes first here. The bus must not hold on to it, and must be free to register with the
// next world.
TEST(EventBusInstance, BusOutlivingItsWorldIsSafe) {
    EventController bus;
    {
        Engine::World world;
        EXPECT_TRUE(bus.Register(world));
    }
    Engine::World next;
    EXPECT_EQ(EventController::Instance(next), nullptr);
    EXPECT_TRUE(bus.Register(next));
    EXPECT_EQ(EventController::Instance(next), &bus);
}

// A scene object holding a bus, as the app's bus host does.
class BusHolder : public Engine::Component {
public:
    EventController bus;
    // Static because Find is static and has no object to count on. The test sets it to 0 before
    // use.
    static int asked;
    static EventController* Find(Engine::World& world) {
        ++asked;
        Engine::GameObject* object = world.Find("Bus", true);
        auto* holder = object ? object->GetComponent<BusHolder>() : nullptr;
        // Both a missing object and an object without this component give null, which Instance
        // passes on as "no bus".
        return holder ? &holder->bus : nullptr;
    }
};
int BusHolder::asked = 0;

TEST(EventBusInstance, FinderIsAskedOnlyWhenNoneIsRegistered) {
    BusHolder::asked = 0;
    EventController::SetInstanceFinder(&BusHolder::Find);
    {
        Engine::World world;
        auto& holder = world.CreateObject("Bus").AddComponent<BusHolder>();
        EXPECT_EQ(EventController::Instance(world), &holder.bus);
        EXPECT_EQ(EventController::Instance(world), &holder.bus);
        // The first Instance call asks the finder and registers what it returns; the second is
        // answered from that registration, so the count stays at 1.
        EXPECT_EQ(BusHolder::asked, 1);
        EventController later;
        EXPECT_FALSE(later.Register(world));  // the found bus is registered now

        Engine::World empty;  // the finder finds nothing there
        EXPECT_EQ(EventController::Instance(empty), nullptr);
    }
    // The finder is shared by all worlds in the process, so it is taken out again before other
    // tests ask for an instance.
    EventController::SetInstanceFinder(nullptr);
}

struct PathCase {
    const char* eventKind;
    std::string stored;
    std::string expected;
};

// Readable test names: "Play: Audio/SFX/AudioFX_ID1".
void PrintTo(const PathCase& c, std::ostream* out) { *out << c.eventKind << ": " << c.stored; }

class AudioPathRule : public ::testing::TestWithParam<PathCase> {};

// A kind that matches none of the four names falls through to ResumeAudioEvent, so a misspelt kind
// in the table would quietly test the resume rule.
static std::string ReadBack(const PathCase& c) {
    std::string kind = c.eventKind;
    if (kind == "Play") return PlayAudioEvent(c.stored).AudioClipName();
    if (kind == "Preload") return PreloadAudioEvent(c.stored).AudioClipName();
    if (kind == "Stop") return StopAudioEvent(c.stored).AudioClipName();
    if (kind == "Pause") return PauseAudioEvent(c.stored).AudioClipName();
    return ResumeAudioEvent(c.stored).AudioClipName();
}

TEST_P(AudioPathRule, ReadsBackWithTheEventsRule) {
    const PathCase& c = GetParam();
    EXPECT_EQ(ReadBack(c), c.expected) << c.eventKind << " " << c.stored;
}

// Each event keeps certain path prefixes and puts its own folder in front of everything else, even
// in front of another full path. Play keeps Audio/SFX/ and Audio/DLC/, so "Audio/BGM/Theme"
// becomes "Audio/Dialogue/Audio/BGM/Theme"; Preload and Pause keep that same name unchanged. Stop
// falls back to Audio/BGM/, the others to Audio/Dialogue/. The comparison is case-sensitive:
// "audio/sfx/Click" counts as a plain name.
INSTANTIATE_TEST_SUITE_P(
    Events, AudioPathRule,
    ::testing::Values(
        PathCase{"Stop", "Theme", "Audio/BGM/Theme"}, PathCase{"Play", "Theme", "Audio/Dialogue/Theme"},
        PathCase{"Play", "Audio/SFX/AudioFX_ID1", "Audio/SFX/AudioFX_ID1"},
        PathCase{"Stop", "Audio/DLC/Theme", "Audio/DLC/Theme"},
        PathCase{"Play", "Audio/DLC/EP3/L1", "Audio/DLC/EP3/L1"},
        PathCase{"Play", "Audio/BGM/Theme", "Audio/Dialogue/Audio/BGM/Theme"},
        PathCase{"Preload", "Audio/BGM/Theme", "Audio/BGM/Theme"},
        PathCase{"Preload", "Audio/SFX/Click", "Audio/SFX/Click"},
        PathCase{"Preload", "Line1", "Audio/Dialogue/Line1"},
        PathCase{"Stop", "Audio/Dialogue/Line1", "Audio/BGM/Audio/Dialogue/Line1"},
        PathCase{"Stop", "Audio/SFX/Click", "Audio/BGM/Audio/SFX/Click"},
        PathCase{"Pause", "Audio/BGM/Theme", "Audio/BGM/Theme"},
        PathCase{"Pause", "Audio/SFX/Click", "Audio/Dialogue/Audio/SFX/Click"},
        PathCase{"Resume", "Audio/DLC/X", "Audio/DLC/X"}, PathCase{"Resume", "X", "Audio/Dialogue/X"},
        PathCase{"Play", "audio/sfx/Click", "Audio/Dialogue/audio/sfx/Click"}));

// The path is worked out on reading and not written back. Otherwise a second read could add the
// folder again.
TEST(AudioPathRuleStored, StoredNameIsUnchanged) {
    StopAudioEvent e("Theme");
    EXPECT_EQ(e.StoredClipName(), "Theme");
    EXPECT_EQ(e.AudioClipName(), "Audio/BGM/Theme");
    EXPECT_EQ(e.StoredClipName(), "Theme");
}
