#pragma once
// A store with the app's reducers and thunk middleware that also records the
// class of every plain action that reaches the reducers, and log capture.
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/log/Log.h"
#include "store/App.h"
#include "store/Store.h"
#include "support/LogCapture.h"

namespace Vell::Testing {

using Lines = LogCapture;

class ThunkHarness {
public:
    explicit ThunkHarness(Vell::Store::ChallengeTable challenges = {}, DataContainers::UserData user = {})
        : _challenges(std::move(challenges)), _user(std::move(user)) {
        Build();
    }

    // Destroys the store and makes a new one from the same first state (a
    // later run, or another world, in the same process).
    void Rebuild() {
        _subscription.Dispose();
        _store.reset();
        Build();
    }

    void Build() {
        Vell::Store::State state;
        state.Challenges = _challenges;
        state.UserData = _user;
        Redux::Middleware<Vell::Store::State> recorder = [this](Redux::IStore<Vell::Store::State>&) {
            return [this](Redux::Dispatcher next) -> Redux::Dispatcher {
                return [this, next](Redux::ActionPtr action) {
                    if (action) Dispatched.emplace_back(typeid(*action));
                    return next(std::move(action));
                };
            };
        };
        Redux::Middleware<Vell::Store::State> thunk = [](Redux::IStore<Vell::Store::State>& store) {
            return Redux::Thunk::Middleware(store);
        };
        _store = std::make_unique<Redux::Store<Vell::Store::State>>(
            [this](Vell::Store::State& previous, const Redux::IAction* action) -> Vell::Store::State& {
                return _app.CombineReducers(previous, action);
            },
            std::move(state), std::vector{recorder, thunk});
        _subscription = _store->Subscribe([this](const Vell::Store::State&) { ++Notifications; });
        Notifications = 0;
    }

    void Dispatch(Redux::ActionPtr action) { _store->Dispatch(std::move(action)); }
    const Vell::Store::State& State() { return _store->GetState(); }
    // Test set-up writes outside a dispatch, as the app's direct writes do.
    Vell::Store::State& MutableState() { return _store->MutableStateForDirectWrite(); }

    template <class... A>
    bool SawExactly() const {
        const std::vector<std::type_index> expected{typeid(A)...};
        return Dispatched == expected;
    }
    void Clear() {
        Dispatched.clear();
        Notifications = 0;
    }

    std::vector<std::type_index> Dispatched;
    int Notifications = 0;

private:
    Vell::Store::ChallengeTable _challenges;
    DataContainers::UserData _user;
    Vell::Store::App _app;
    std::unique_ptr<Redux::Store<Vell::Store::State>> _store;
    Engine::Rx::Subscription _subscription;
};

// A catalogue from (id, episode, levels) triples; scene "Scene<id>".
struct ChallengeSpec {
    int id;
    const char* episode;
    int levels;
};
inline Vell::Store::ChallengeTable Catalogue(std::initializer_list<ChallengeSpec> specs) {
    Vell::Store::ChallengeTable table;
    for (const auto& s : specs) {
        table.Add(s.id, DataContainers::Challenge(s.id, "Challenge " + std::to_string(s.id), s.episode,
                                                  "Scene" + std::to_string(s.id), s.levels));
    }
    return table;
}

}  // namespace Vell::Testing
