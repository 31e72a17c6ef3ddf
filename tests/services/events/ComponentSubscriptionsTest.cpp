// A component keeps its bus and store handles in Disposables(); destroyed
// with its scene, it hears nothing more from either source.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "services/events/Events.h"
#include "store/Store.h"

using namespace Vell;

namespace {

struct Count {
    int value = 0;
};
// Carries no data: the reducer tells it from other actions by its type alone.
struct Increment : Redux::IAction {};

// Changes the state in place and returns the same reference. An action of another type leaves the
// value as it was.
Count& CountReducer(Count& state, const Redux::IAction* action) {
    if (dynamic_cast<const Increment*>(action)) ++state.value;
    return state;
}

// Lives in the fixture, not in the component, so the tests can still read what was heard after the
// scene change has destroyed the listener.
struct Heard {
    int pauses = 0;
    std::vector<int> states;
};

class Listening : public Engine::Component {
public:
    Listening(Events::EventController& bus, Redux::Store<Count>& store, Heard& heard)
        : _bus(bus), _store(store), _heard(heard) {}
    void OnPaused(Events::PauseApplicationEvent&) { ++_heard.pauses; }

protected:
    // Runs in the fixture's one Step, so both subscriptions exist before a test body begins. The
    // store calls back at once, which puts 0 into states before the first dispatch.
    void Start() override {
        _bus.SubscribeScoped(this, &Listening::OnPaused).AddTo(Disposables());
        _store.Subscribe([this](const Count& state) { _heard.states.push_back(state.value); }).AddTo(Disposables());
    }

private:
    Events::EventController& _bus;
    Redux::Store<Count>& _store;
    Heard& _heard;
};

class ComponentSubscriptions : public ::testing::Test {
protected:
    ComponentSubscriptions() {
        world.NewScene("Challenge");
        world.CreateObject("Listener").AddComponent<Listening>(bus, store, heard);
        world.Step(1.0 / 60.0);  // Start
    }

    Events::EventController bus;
    Redux::Store<Count> store{CountReducer, Count{}};
    Heard heard;
    Engine::World world;  // after the sources: its components end first
};

TEST_F(ComponentSubscriptions, BusEventsStopWhenTheSceneGoes) {
    bus.Publish(Events::PauseApplicationEvent());
    ASSERT_EQ(heard.pauses, 1);
    world.NewScene("Review");
    bus.Publish(Events::PauseApplicationEvent());
    EXPECT_EQ(heard.pauses, 1);
    // The unchanged count shows silence; the handler count of 0 also shows that disposing the
    // handle took the entry out of the bus.
    EXPECT_EQ(bus.HandlerCount(typeid(Events::PauseApplicationEvent)), 0u);
}

TEST_F(ComponentSubscriptions, StoreNotificationsStopWhenTheSceneGoes) {
    store.Dispatch(std::make_shared<Increment>());
    ASSERT_EQ(heard.states, (std::vector<int>{0, 1}));  // the current state at once, then each dispatch
    world.NewScene("Review");
    store.Dispatch(std::make_shared<Increment>());
    // The second dispatch raises the store's value to 2, but that value must not arrive here.
    EXPECT_EQ(heard.states, (std::vector<int>{0, 1}));
}

}  // namespace
