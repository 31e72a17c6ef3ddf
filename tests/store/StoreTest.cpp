// The generic store: dispatch chain, thunks, replaying subscription, reducer failures.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "store/Store.h"

using namespace Vell::Redux;

namespace {

struct Counter {
    int value = 0;
};

struct Add : IAction {
    explicit Add(int n) : amount(n) {}
    int amount;
};
struct Fail : IAction {};
// Matches neither cast in CountingReducer, so it passes through the store without changing the
// value.
struct Unknown : IAction {};

// Changes the state in place and returns the same reference. The tests on object identity and on a
// failing reducer both rest on this.
Counter& CountingReducer(Counter& state, const IAction* action) {
    if (auto add = dynamic_cast<const Add*>(action)) state.value += add->amount;
    if (dynamic_cast<const Fail*>(action)) {
        state.value = -1;  // changed in place before failing
        throw std::runtime_error("reducer failed");
    }
    return state;
}

// Wraps the thunk middleware in a lambda because the store takes a list of factories, each called
// with the store it is to serve.
std::vector<Middleware<Counter>> ThunkOnly() {
    return {[](IStore<Counter>& store) { return Thunk::Middleware(store); }};
}

class StoreTest : public ::testing::Test {
protected:
    Store<Counter> store{CountingReducer, Counter{}, ThunkOnly()};
};

}  // namespace

// The five earlier dispatches are not replayed one by one: a new subscriber gets just the current
// value, 5. After Dispose the last Add still changes the state but is no longer seen.
TEST_F(StoreTest, LateSubscriberGetsCurrentStateOnceThenOnePerDispatch) {
    for (int i = 0; i < 5; ++i) store.Dispatch(MakeAction(Add(1)));
    std::vector<int> seen;
    auto subscription = store.Subscribe([&](const Counter& s) { seen.push_back(s.value); });
    EXPECT_EQ(seen, std::vector<int>{5});
    store.Dispatch(MakeAction(Add(2)));
    EXPECT_EQ(seen, (std::vector<int>{5, 7}));
    subscription.Dispose();
    store.Dispatch(MakeAction(Add(2)));
    EXPECT_EQ(seen.size(), 2u);
}

// Compares addresses, not values. A subscriber that keeps the reference sees later changes through
// it, so it must copy what it wants to compare with the next state.
TEST_F(StoreTest, EveryNotificationCarriesTheSameStateObject) {
    std::vector<const Counter*> seen;
    auto subscription = store.Subscribe([&](const Counter& s) { seen.push_back(&s); });
    store.Dispatch(MakeAction(Add(1)));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], &store.GetState());
}

TEST_F(StoreTest, UnrecognisedActionStillNotifiesWithUnchangedState) {
    std::vector<int> seen;
    auto subscription = store.Subscribe([&](const Counter& s) { seen.push_back(s.value); });
    auto returned = store.Dispatch(MakeAction(Unknown()));
    EXPECT_EQ(seen, (std::vector<int>{0, 0}));
    EXPECT_NE(dynamic_cast<const Unknown*>(returned.get()), nullptr);
}

// The thunk is run by the middleware and does not reach the reducer. The values are 0 at
// subscription, then 3 and 7 from the two inner actions, with no further entry for the thunk.
TEST_F(StoreTest, ThunkProducesNoNotificationOfItsOwn) {
    std::vector<int> seen;
    auto subscription = store.Subscribe([&](const Counter& s) { seen.push_back(s.value); });
    int stateSeenInThunk = -100;
    auto thunk = std::make_shared<ThunkAction<Counter>>([&](const Dispatcher& dispatch, const auto& getState) {
        dispatch(MakeAction(Add(3)));
        dispatch(MakeAction(Add(4)));
        // Read after both inner dispatches have returned, so it shows that they take effect at
        // once and are not queued until the thunk ends.
        stateSeenInThunk = getState().value;
    });
    ActionPtr returned = store.Dispatch(thunk);
    EXPECT_EQ(returned, thunk);  // the thunk itself is returned
    EXPECT_EQ(seen, (std::vector<int>{0, 3, 7}));
    EXPECT_EQ(stateSeenInThunk, 7);
}

// The dispatcher given to a thunk must lead back to the start of the chain. If it went straight to
// the reducer, the inner thunk would be an unrecognised action and the value would stay 0.
TEST_F(StoreTest, ThunkDispatchingAThunkRunsThroughTheWholeChain) {
    auto inner = std::make_shared<ThunkAction<Counter>>(
        [](const Dispatcher& dispatch, const auto&) { dispatch(MakeAction(Add(10))); });
    auto outer = std::make_shared<ThunkAction<Counter>>([&](const Dispatcher& dispatch, const auto&) { dispatch(inner); });
    store.Dispatch(outer);
    EXPECT_EQ(store.GetState().value, 10);
}

TEST_F(StoreTest, NestedDispatchFromSubscriberCompletesBeforeLaterSubscribers) {
    std::vector<std::string> log;
    bool dispatched = false;
    auto first = store.Subscribe([&](const Counter& s) {
        log.push_back("first:" + std::to_string(s.value));
        // Reacts only to the outer dispatch, so the nested one does not start another.
        if (s.value == 1 && !dispatched) {
            dispatched = true;
            store.Dispatch(MakeAction(Add(1)));
        }
    });
    auto second = store.Subscribe([&](const Counter& s) { log.push_back("second:" + std::to_string(s.value)); });
    // Drops the entries written when the two subscribers received the initial state.
    log.clear();
    store.Dispatch(MakeAction(Add(1)));
    // The nested dispatch notifies both before the outer notification reaches
    // the second subscriber, which then reads the current (same) object.
    EXPECT_EQ(log, (std::vector<std::string>{"first:1", "first:2", "second:2", "second:2"}));
}

// The lock must be released while the exception leaves Dispatch, or the store could not be used
// afterwards. The failed change is not rolled back, so the next Add(2) starts from -1 and gives 1.
TEST_F(StoreTest, ReducerFailureReachesCallerWithoutNotificationAndReleasesLock) {
    int notifications = 0;
    auto subscription = store.Subscribe([&](const Counter&) { ++notifications; });
    EXPECT_THROW(store.Dispatch(MakeAction(Fail())), std::runtime_error);
    EXPECT_EQ(notifications, 1);  // only the one at subscription
    EXPECT_EQ(store.GetState().value, -1);  // the in-place change stays
    store.Dispatch(MakeAction(Add(2)));  // the lock was released
    EXPECT_EQ(store.GetState().value, 1);
    EXPECT_EQ(notifications, 2);
}

// Each middleware wraps the one before it in the list, with the reducer innermost. For {a, b} the
// call therefore enters b, which passes it on to a.
TEST(StoreMiddleware, LastMiddlewareSeesAnActionFirst) {
    std::vector<std::string> order;
    auto tagging = [&](std::string name) -> Middleware<Counter> {
        // The name is copied into each layer because these lambdas are called after tagging has
        // returned; order belongs to the test and outlives the store's use of it.
        return [&order, name](IStore<Counter>&) {
            return [&order, name](Dispatcher next) -> Dispatcher {
                return [&order, name, next](ActionPtr action) {
                    order.push_back(name);
                    return next(std::move(action));
                };
            };
        };
    };
    Store<Counter> store(CountingReducer, Counter{}, {tagging("a"), tagging("b")});
    store.Dispatch(MakeAction(Add(1)));
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
}

// Integer division maps 0 to 9 to 0, 10 to 19 to 1 and 20 to 25 to 2. The 26 notifications, one at
// subscription and 25 from dispatches, shrink to three values.
TEST(StoreObservable, SelectDistinctUntilChangedSeesOnlyChanges) {
    Store<Counter> store(CountingReducer, Counter{}, ThunkOnly());
    std::vector<int> seen;
    auto subscription = store.AsObservable()
                            .Select([](const Counter& s) { return s.value / 10; })
                            .DistinctUntilChanged()
                            .Subscribe([&](int tens) { seen.push_back(tens); });
    for (int i = 0; i < 25; ++i) store.Dispatch(MakeAction(Add(1)));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}
