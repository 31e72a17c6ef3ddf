/*
 * Pins down how subjects, observables, subscriptions and the dispose bag behave together, above
 * all when a handler subscribes, disposes or publishes in the middle of a delivery. A value enters
 * through OnNext, passes through operators such as Where or Select if there are some, and reaches
 * a lambda that records it in a local. Handlers run inside the OnNext call, so the tests compare
 * that local straight afterwards without waiting. A Subscription handle keeps its handler
 * attached, which is why the result of Subscribe is held in a variable or a bag even where nothing
 * uses it again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/rx/Rx.h"

using namespace Vell::Engine::Rx;

namespace {

struct Point {
    // The key selector test compares by x alone, while the defaulted equality also looks at y, so
    // the expected vector shows exactly which points got through.
    int x;
    int y;
    bool operator==(const Point&) const = default;
};

}  // namespace

TEST(RxSubject, DeliversToSubscribersInOrderUntilDisposed) {
    Subject<int> subject;
    std::vector<std::string> seen;
    auto a = subject.Subscribe([&](int v) { seen.push_back("a" + std::to_string(v)); });
    auto b = subject.Subscribe([&](int v) { seen.push_back("b" + std::to_string(v)); });
    subject.OnNext(1);
    a.Dispose();
    subject.OnNext(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1", "b2"}));
    EXPECT_EQ(subject.SubscriberCount(), 1u);
}

TEST(RxSubject, SubscriberAddedDuringDeliveryHearsOnlyLaterValues) {
    Subject<int> subject;
    std::vector<int> late;
    Subscription lateSub;
    auto first = subject.Subscribe([&](int) {
        // A default-made Subscription counts as disposed, so this guard lets the first delivery
        // subscribe and stops the second from doing it again. The value 1 is already on its way
        // when the handler is added, so only 2 may reach it.
        if (lateSub.IsDisposed()) lateSub = subject.Subscribe([&](int v) { late.push_back(v); });
    });
    subject.OnNext(1);
    subject.OnNext(2);
    EXPECT_EQ(late, std::vector<int>{2});
}

TEST(RxSubject, SubscriberDisposedDuringDeliveryIsNotCalled) {
    Subject<int> subject;
    int secondCalls = 0;
    // Declared ahead of both handlers because the first one captures it by reference, and filled
    // in only after that handler is registered.
    Subscription second;
    auto first = subject.Subscribe([&](int) { second.Dispose(); });
    second = subject.Subscribe([&](int) { ++secondCalls; });
    subject.OnNext(1);
    EXPECT_EQ(secondCalls, 0);
}

TEST(RxSubject, SubscriberMayDisposeItself) {
    Subject<int> subject;
    int calls = 0;
    // The handle has to exist before the lambda that captures it, so declaration and assignment
    // are separate steps.
    Subscription self;
    self = subject.Subscribe([&](int) {
        ++calls;
        self.Dispose();
    });
    subject.OnNext(1);
    subject.OnNext(2);
    EXPECT_EQ(calls, 1);
}

TEST(RxSubject, NestedOnNextIsDeliveredInFull) {
    Subject<int> subject;
    std::vector<std::string> seen;
    auto a = subject.Subscribe([&](int v) {
        seen.push_back("a" + std::to_string(v));
        // Only the value 1 publishes again; without the condition the handler would call itself
        // without end.
        if (v == 1) subject.OnNext(2);
    });
    auto b = subject.Subscribe([&](int v) { seen.push_back("b" + std::to_string(v)); });
    subject.OnNext(1);
    // The inner OnNext(2) runs to its end inside a's handler, so b hears 2 before the outer
    // delivery gets round to giving it 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "a2", "b2", "b1"}));
}

TEST(RxSubject, SubscriptionOutlivingSubjectIsSafe) {
    Subscription subscription;
    Observable<int> observable;
    {
        // The subject dies at the end of this block while the observable and the subscription live
        // on, so both must cope with a source that is gone.
        Subject<int> subject;
        observable = subject.AsObservable();
        subscription = subject.Subscribe([](int) {});
    }
    subscription.Dispose();
    EXPECT_TRUE(subscription.IsDisposed());
    int calls = 0;
    // With no source left there is nothing to attach to, and the handle comes back already
    // disposed.
    auto late = observable.Subscribe([&](int) { ++calls; });
    EXPECT_TRUE(late.IsDisposed());
    EXPECT_EQ(calls, 0);
}

TEST(RxReplaySubject, NewSubscriberGetsLatestValueAtOnce) {
    ReplaySubject<int> subject;
    std::vector<int> early;
    auto a = subject.Subscribe([&](int v) { early.push_back(v); });
    EXPECT_TRUE(early.empty());  // nothing to replay yet
    subject.OnNext(1);
    subject.OnNext(2);
    std::vector<int> late;
    auto b = subject.Subscribe([&](int v) { late.push_back(v); });
    // Only the last value is kept for replay: 1 was published too, but a late subscriber doesn't
    // get it.
    EXPECT_EQ(late, std::vector<int>{2});
    subject.OnNext(3);
    EXPECT_EQ(early, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(late, (std::vector<int>{2, 3}));
}

TEST(RxReplaySubject, InitialValueIsReplayed) {
    ReplaySubject<std::string> subject("start");
    std::vector<std::string> seen;
    auto s = subject.Subscribe([&](const std::string& v) { seen.push_back(v); });
    EXPECT_EQ(seen, std::vector<std::string>{"start"});
}

TEST(RxReplaySubject, SubscriberAddedDuringDeliveryGetsCurrentValueOnce) {
    ReplaySubject<int> subject;
    std::vector<int> late;
    Subscription lateSub;
    auto first = subject.Subscribe([&](int) {
        if (lateSub.IsDisposed()) lateSub = subject.Subscribe([&](int v) { late.push_back(v); });
    });
    subject.OnNext(5);
    // The new handler could receive 5 twice, once as the replayed value and once from the delivery
    // still running; a single 5 is the rule.
    EXPECT_EQ(late, std::vector<int>{5});
}

TEST(RxOperators, SelectWhereChain) {
    Subject<int> subject;
    std::vector<std::string> seen;
    auto s = subject.AsObservable()
                 .Where([](int v) { return v % 2 == 0; })
                 .Select([](int v) { return std::to_string(v * 10); })
                 .Subscribe([&](const std::string& v) { seen.push_back(v); });
    for (int v : {1, 2, 3, 4}) subject.OnNext(v);
    // 1 and 3 are dropped by Where, then 2 becomes "20" and 4 becomes "40".
    EXPECT_EQ(seen, (std::vector<std::string>{"20", "40"}));
}

TEST(RxOperators, DistinctUntilChangedByValue) {
    Subject<int> subject;
    std::vector<int> seen;
    auto s = subject.AsObservable().DistinctUntilChanged().Subscribe([&](int v) { seen.push_back(v); });
    for (int v : {1, 1, 2, 2, 1, 3, 3}) subject.OnNext(v);
    // Each value is compared with the one just before it, not with all earlier ones, so the second
    // run of 1 passes again.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 3}));
}

TEST(RxOperators, DistinctUntilChangedByKeySelector) {
    Subject<Point> subject;
    std::vector<Point> seen;
    auto s = subject.AsObservable()
                 .DistinctUntilChanged([](const Point& p) { return p.x; })
                 .Subscribe([&](const Point& p) { seen.push_back(p); });
    for (Point p : {Point{1, 1}, Point{1, 2}, Point{2, 2}, Point{2, 3}, Point{1, 3}}) subject.OnNext(p);
    // The keys are 1, 1, 2, 2, 1, so the first, third and fifth points pass. A change of y alone,
    // as from {1, 1} to {1, 2}, is not a change.
    EXPECT_EQ(seen, (std::vector<Point>{{1, 1}, {2, 2}, {1, 3}}));
}

TEST(RxOperators, DistinctStateIsPerSubscription) {
    ReplaySubject<int> subject(7);
    auto distinct = subject.AsObservable().DistinctUntilChanged();
    std::vector<int> a;
    std::vector<int> b;
    // This subscriber gets 7 by replay, which makes the OnNext(7) below a repeat that is held
    // back.
    auto sa = distinct.Subscribe([&](int v) { a.push_back(v); });
    subject.OnNext(7);
    auto sb = distinct.Subscribe([&](int v) { b.push_back(v); });  // its own first value passes
    EXPECT_EQ(a, std::vector<int>{7});
    EXPECT_EQ(b, std::vector<int>{7});
}

TEST(RxOperators, DisposingDerivedSubscriptionUnsubscribesFromSource) {
    Subject<int> subject;
    auto s = subject.AsObservable().Select([](int v) { return v; }).Where([](int) { return true; }).Subscribe([](int) {});
    // A chain of two operators still counts as one subscriber at the source, and disposing its end
    // must release that one.
    EXPECT_EQ(subject.SubscriberCount(), 1u);
    s.Dispose();
    EXPECT_EQ(subject.SubscriberCount(), 0u);
}

TEST(RxSubscription, MoveTransfersOwnershipAndDestructionDisposes) {
    Subject<int> subject;
    int calls = 0;
    {
        Subscription outer;
        {
            auto inner = subject.Subscribe([&](int) { ++calls; });
            // The subscription now belongs to outer, so the value 1 is still heard after inner
            // goes; outer's own end then stops 2.
            outer = std::move(inner);
        }  // the moved-from handle must not end the subscription
        subject.OnNext(1);
    }
    subject.OnNext(2);
    EXPECT_EQ(calls, 1);
}

TEST(RxSubscription, MoveAssignDisposesThePreviousOne) {
    Subject<int> subject;
    int first = 0;
    int second = 0;
    auto s = subject.Subscribe([&](int) { ++first; });
    // The right side subscribes first, then the assignment disposes the old handle, so only the
    // second handler is left.
    s = subject.Subscribe([&](int) { ++second; });
    subject.OnNext(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(RxSubscription, DisposeRunsOnce) {
    int disposals = 0;
    Subscription s([&] { ++disposals; });
    s.Dispose();
    s.Dispose();
    EXPECT_EQ(disposals, 1);
}

TEST(RxDisposeBag, DisposesWithOwnerAndOnDisposeAll) {
    Subject<int> subject;
    int calls = 0;
    {
        DisposeBag bag;
        // The temporary handle would end its subscription at the end of this statement if the bag
        // didn't take it over.
        subject.Subscribe([&](int) { ++calls; }).AddTo(bag);
        subject.Subscribe([&](int) { ++calls; }).AddTo(bag);
        EXPECT_EQ(bag.Count(), 2u);
        subject.OnNext(1);
    }
    subject.OnNext(2);
    EXPECT_EQ(calls, 2);

    DisposeBag bag;
    subject.Subscribe([&](int) { ++calls; }).AddTo(bag);
    bag.DisposeAll();
    subject.OnNext(3);
    EXPECT_EQ(calls, 2);
    subject.Subscribe([&](int) { ++calls; }).AddTo(bag);  // reusable after DisposeAll
    subject.OnNext(4);
    EXPECT_EQ(calls, 3);
}

TEST(RxDisposeBag, DisposalThatAddsToTheBagDoesNotBreakIt) {
    DisposeBag bag;
    int disposals = 0;
    bag.Add(Subscription([&] {
        ++disposals;
        // Adds to the bag while DisposeAll is working through it. The newcomer isn't disposed in
        // that same pass but stays as the one entry counted below, until the next DisposeAll.
        bag.Add(Subscription([&] { ++disposals; }));
    }));
    bag.DisposeAll();
    EXPECT_EQ(disposals, 1);
    EXPECT_EQ(bag.Count(), 1u);
    bag.DisposeAll();
    EXPECT_EQ(disposals, 2);
}
