#pragma once
// The application root: owns the store, builds the initial state from the
// saved user data and the built-in challenge catalogue, and combines the
// seven area reducers into the one reducer the store runs.
//
// Usage:
//     App app(reducers, {.DataFolder = folder, .Credentials = &credentials});
//     app.Initialize();                       // once, before anyone reads Store()
//     auto s = app.Store()->Subscribe([](const State& state) { ... });
//     app.Dispatch(Actions::SelectEpisodeAction("Episode 1"));
#include <concepts>
#include <filesystem>
#include <memory>
#include <string_view>

#include "store/CredentialStore.h"
#include "store/OrderedTable.h"
#include "store/Redux.h"
#include "store/State.h"
#include "store/Store.h"
#include "store/reducers/Reducers.h"

namespace Vell::Store {

inline constexpr const char* ChallengeDetailsResource = "JsonFiles/challengeDetails";

using ChallengeTable = DataContainers::OrderedTable<std::int32_t, DataContainers::Challenge>;

// The single reducer instances (made by the container, or defaults).
struct AppReducers {
    std::shared_ptr<Reducers::LoginReducers> Login = std::make_shared<Reducers::LoginReducers>();
    std::shared_ptr<Reducers::SettingsReducers> Settings = std::make_shared<Reducers::SettingsReducers>();
    std::shared_ptr<Reducers::UserDataReducers> UserData = std::make_shared<Reducers::UserDataReducers>();
    std::shared_ptr<Reducers::ChallengeReducers> Challenge = std::make_shared<Reducers::ChallengeReducers>();
    std::shared_ptr<Reducers::EpisodeReducers> Episode = std::make_shared<Reducers::EpisodeReducers>();
    std::shared_ptr<Reducers::AnalyticsReducers> Analytics = std::make_shared<Reducers::AnalyticsReducers>();
    std::shared_ptr<Reducers::NavigationReducers> Navigation = std::make_shared<Reducers::NavigationReducers>();
};

struct AppOptions {
    // The persistent data folder; empty means Engine::DataFolder::Path().
    std::filesystem::path DataFolder;
    // Where the account password is kept; may be null (tests, no store).
    DataContainers::ICredentialStore* Credentials = nullptr;
};

class App {
public:
    explicit App(AppReducers reducers = {}, AppOptions options = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Logs the user data path, loads the user data and the catalogue into a
    // fresh State and creates the store with the thunk middleware. Throws
    // (after logging) when the catalogue is unreadable or has a duplicate id.
    // A second call logs a warning and does nothing.
    void Initialize();

    // The store; null until Initialize has run.
    Redux::Store<State>* Store() { return _store.get(); }
    const Redux::Store<State>* Store() const { return _store.get(); }

    // Forwards to the store; before Initialize logs "Store hasn't been
    // initialized yet" and returns null.
    Redux::ActionPtr Dispatch(Redux::ActionPtr action);
    template <class A>
        requires std::derived_from<std::decay_t<A>, Redux::IAction>
    Redux::ActionPtr Dispatch(A&& action) {
        return Dispatch(Redux::MakeAction(std::forward<A>(action)));
    }

    // The app's reducer: the area reducers in their fixed order.
    State& CombineReducers(State& previousState, const Redux::IAction* action);

    const std::filesystem::path& DataFolder() const { return _dataFolder; }
    std::filesystem::path UserDataPath() const;
    DataContainers::ICredentialStore* Credentials() const { return _options.Credentials; }
    const AppReducers& Reducers() const { return _reducers; }

    // The user data file of the folder, or the built-in default (damaged files
    // are kept aside, see UserDataFile.h).
    static DataContainers::UserData LoadUserData(const std::filesystem::path& dataFolder,
                                                 const DataContainers::ICredentialStore* credentials);
    // The built-in catalogue JsonFiles/challengeDetails by id, in catalogue order.
    static ChallengeTable LoadChallengeDetails();
    // The catalogue from its text ({"Data": [challenge, ...]}). Text that is
    // not JSON or holds a value of the wrong type is logged (the line and
    // column, or the JSON path) and gives an empty catalogue; a duplicate id
    // throws DuplicateKeyError.
    static ChallengeTable ParseChallengeDetails(std::string_view text);

private:
    AppReducers _reducers;
    AppOptions _options;
    std::filesystem::path _dataFolder;
    std::unique_ptr<Redux::Store<State>> _store;
};

}  // namespace Vell::Store
