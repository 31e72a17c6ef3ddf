#pragma once
// The store's building blocks: actions, dispatchers, reducers, middleware,
// thunk actions and the thunk middleware.
//
// Actions are immutable objects recognised by their class; they travel as
// shared pointers (ActionPtr), so a dispatcher can return the action it
// handled. A null ActionPtr is "nothing" (no action handled).
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/rx/Observable.h"

namespace Vell::Redux {

class IAction {
public:
    virtual ~IAction() = default;
};

using ActionPtr = std::shared_ptr<const IAction>;

// One stage of dispatch; returns the action it handled.
using Dispatcher = std::function<ActionPtr(ActionPtr)>;

// Computes the next state. The app's reducers change the given object in
// place and return it.
template <class TState>
using Reducer = std::function<TState&(TState& previousState, const IAction* action)>;

// What middleware and subscribers see of the store. The state is read-only
// outside the reducers, but for the few writes the app makes outside a
// dispatch, which go through MutableStateForDirectWrite.
template <class TState>
class IStore {
public:
    virtual ~IStore() = default;
    virtual ActionPtr Dispatch(ActionPtr action) = 0;
    virtual const TState& GetState() const = 0;
    // The sequence of states: the latest at once, then one per dispatch.
    virtual Engine::Rx::Observable<std::reference_wrapper<const TState>> AsObservable() const = 0;
    // The one route for writing into the state outside a dispatch: a backend
    // reply's failure count, the progress restored from a reply, the user
    // data manager's setters, the content counts. Such writes notify nobody;
    // subscribers see them with the next dispatch. Main thread only.
    virtual TState& MutableStateForDirectWrite() = 0;
    // Expires when the store is destroyed: a reply arriving later must not
    // reach it (nor a store made after it).
    virtual std::weak_ptr<const void> LifetimeToken() const = 0;
};

// What a thunk may use besides dispatch and get-state.
template <class TState>
struct ThunkContext {
    // The store's MutableStateForDirectWrite, for the writes named there.
    std::function<TState&()> MutableStateForDirectWrite;
    // The store's LifetimeToken: reply handlers check it before they act.
    std::weak_ptr<const void> StoreAlive;
};

template <class TState>
using Middleware = std::function<std::function<Dispatcher(Dispatcher)>(IStore<TState>&)>;

// An action that is a procedure: it receives the store's dispatch and
// get-state (the live state, read-only) and dispatches plain actions when it
// is ready; a procedure that also takes the ThunkContext may write outside a
// dispatch and tell whether its store still exists.
template <class TState>
class ThunkAction : public IAction {
public:
    using GetState = std::function<const TState&()>;
    using Procedure = std::function<void(const Dispatcher& dispatch, const GetState& getState)>;
    using ContextProcedure =
        std::function<void(const Dispatcher& dispatch, const GetState& getState, const ThunkContext<TState>& context)>;

    explicit ThunkAction(Procedure action)
        : _action(action ? ContextProcedure([action = std::move(action)](const Dispatcher& dispatch,
                                                                         const GetState& getState,
                                                                         const ThunkContext<TState>&) {
              action(dispatch, getState);
          })
                         : ContextProcedure()) {}
    explicit ThunkAction(ContextProcedure action) : _action(std::move(action)) {}
    const ContextProcedure& Action() const { return _action; }

private:
    ContextProcedure _action;
};

// The only middleware the app installs: runs thunk actions with the store's
// whole dispatch chain and get-state; they never reach the reducers.
class Thunk {
public:
    template <class TState>
    static std::function<Dispatcher(Dispatcher)> Middleware(IStore<TState>& store) {
        return [&store](Dispatcher next) -> Dispatcher {
            return [&store, next = std::move(next)](ActionPtr action) -> ActionPtr {
                if (auto thunk = std::dynamic_pointer_cast<const ThunkAction<TState>>(action)) {
                    if (thunk->Action()) {
                        ThunkContext<TState> context{[&store]() -> TState& { return store.MutableStateForDirectWrite(); },
                                                     store.LifetimeToken()};
                        thunk->Action()([&store](ActionPtr inner) { return store.Dispatch(std::move(inner)); },
                                        [&store]() -> const TState& { return store.GetState(); }, context);
                    }
                    return action;
                }
                return next(std::move(action));
            };
        };
    }
};

// Wraps a concrete action for dispatch: Dispatch(MakeAction(SetCurrentChallengeAction(3, 1))).
template <class A>
ActionPtr MakeAction(A&& action) {
    static_assert(std::is_base_of_v<IAction, std::decay_t<A>>, "actions implement IAction");
    return std::make_shared<const std::decay_t<A>>(std::forward<A>(action));
}

}  // namespace Vell::Redux
