#pragma once
// The store: the one current state, the dispatch chain and the replaying
// subscription.
//
// Contract:
// - Dispatch runs the chain (the last middleware sees an action first, the
//   reducer last). The reducer runs under the store lock; the new state is
//   then published outside the lock, synchronously, in subscription order,
//   so a subscriber may dispatch again: the nested dispatch reduces and
//   notifies completely before the remaining subscribers hear the outer one.
// - A reducer that throws: the lock is released, the exception reaches the
//   caller of Dispatch and nothing is published (the state keeps whatever
//   the reducer had changed in place).
// - Subscribe delivers the current state at once, then the state after each
//   dispatch, until the subscription is disposed. Every notification carries
//   the same state object: compare the values read from it, not its address.
// - Main thread only; the lock serialises reducer runs and is re-entrant.
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/rx/Subject.h"
#include "store/Redux.h"

namespace Vell::Redux {

template <class TState>
class Store final : public IStore<TState> {
public:
    using StateRef = std::reference_wrapper<const TState>;

    Store(Reducer<TState> reducer, TState initialState, std::vector<Middleware<TState>> middlewares = {})
        : _reducer(std::move(reducer)), _lastState(std::make_unique<TState>(std::move(initialState))) {
        _dispatcher = ApplyMiddlewares(middlewares);
        _stateSubject.OnNext(std::cref(*_lastState));
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    ActionPtr Dispatch(ActionPtr action) override { return _dispatcher(std::move(action)); }

    const TState& GetState() const override { return *_lastState; }
    TState& MutableStateForDirectWrite() override { return *_lastState; }
    std::weak_ptr<const void> LifetimeToken() const override { return _alive; }

    Engine::Rx::Subscription Subscribe(std::function<void(const TState&)> observer) const {
        return _stateSubject.Subscribe([observer = std::move(observer)](const StateRef& state) { observer(state.get()); });
    }

    Engine::Rx::Observable<StateRef> AsObservable() const override { return _stateSubject.AsObservable(); }

private:
    Dispatcher ApplyMiddlewares(const std::vector<Middleware<TState>>& middlewares) {
        Dispatcher dispatcher = [this](ActionPtr action) { return InnerDispatch(std::move(action)); };
        for (const auto& middleware : middlewares) dispatcher = middleware(*this)(std::move(dispatcher));
        return dispatcher;
    }

    ActionPtr InnerDispatch(ActionPtr action) {
        {
            std::lock_guard lock(_syncRoot);
            TState& next = _reducer(*_lastState, action.get());
            if (&next != _lastState.get()) *_lastState = next;
        }
        _stateSubject.OnNext(std::cref(*_lastState));
        return action;
    }

    std::recursive_mutex _syncRoot;
    Dispatcher _dispatcher;
    Reducer<TState> _reducer;
    Engine::Rx::ReplaySubject<StateRef> _stateSubject;
    std::unique_ptr<TState> _lastState;
    std::shared_ptr<const char> _alive = std::make_shared<const char>();
};

}  // namespace Vell::Redux
