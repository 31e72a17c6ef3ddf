/*
 * Builds the application state from stored user data and the challenge catalogue, then hands it to
 * a store whose actions pass through a fixed chain of reducers. Initialize must come first: until
 * it has made the store, Dispatch logs a warning and returns null. The settings reducer also gets
 * a direct route to the store's mutable state, which is why its pending replies are cancelled on
 * destruction.
 */
#include "store/App.h"

#include <utility>

#include "engine/json/JsonReader.h"
#include "engine/log/Log.h"
#include "engine/storage/Resources.h"
#include "engine/storage/StoredFile.h"
#include "store/UserDataFile.h"

namespace Vell::Store {

using DataContainers::Challenge;
using Engine::Log;

App::App(AppReducers reducers, AppOptions options) : _reducers(std::move(reducers)), _options(std::move(options)) {}

App::~App() {
    // Backend replies still on their way must not write into the state that goes away here.
    if (_reducers.Settings) _reducers.Settings->CancelPendingReplies();
}

std::filesystem::path App::UserDataPath() const { return Store::UserDataPath(_dataFolder); }

void App::Initialize() {
    if (_store) {
        Log::Warning("App already initialized");
        return;
    }
    // Set before anything is loaded, because UserDataPath() and LoadUserData both depend on it. An
    // empty option selects the engine's default folder.
    _dataFolder = _options.DataFolder.empty() ? Engine::DataFolder::Path() : _options.DataFolder;
    Log::Info("App initializing. User data path is " + UserDataPath().string());
    State state;
    state.UserData = LoadUserData(_dataFolder, _options.Credentials);
    state.Challenges = LoadChallengeDetails();
    std::vector<Redux::Middleware<State>> middlewares{
        [](Redux::IStore<State>& store) { return Redux::Thunk::Middleware(store); }};
    // The reducer lambda keeps a pointer to this App, so the object must stay at its address while
    // the store exists.
    _store = std::make_unique<Redux::Store<State>>(
        [this](State& previous, const Redux::IAction* action) -> State& { return CombineReducers(previous, action); },
        std::move(state), std::move(middlewares));
    if (_reducers.Settings) {
        // The route looks up the store's state on each call instead of holding a reference to it.
        _reducers.Settings->SetDirectWriteRoute([this]() -> State& { return _store->MutableStateForDirectWrite(); });
    }
}

Redux::ActionPtr App::Dispatch(Redux::ActionPtr action) {
    if (!_store) {
        Log::Warning("Store hasn't been initialized yet");
        return nullptr;
    }
    return _store->Dispatch(std::move(action));
}

// Each reducer receives the state returned by the one before, so Navigation sees what Login
// changed for the same action; reordering the chain can change results. All seven reducers must be
// set by the time an action is reduced.
State& App::CombineReducers(State& previousState, const Redux::IAction* action) {
    State* state = &previousState;
    state = &_reducers.Login->Reduce(*state, action);
    state = &_reducers.Settings->Reduce(*state, action);
    state = &_reducers.UserData->Reduce(*state, action);
    state = &_reducers.Challenge->Reduce(*state, action);
    state = &_reducers.Episode->Reduce(*state, action);
    state = &_reducers.Analytics->Reduce(*state, action);
    state = &_reducers.Navigation->Reduce(*state, action);
    return *state;
}

DataContainers::UserData App::LoadUserData(const std::filesystem::path& dataFolder,
                                           const DataContainers::ICredentialStore* credentials) {
    return LoadUserDataFile(dataFolder, credentials).UserData;
}

ChallengeTable App::LoadChallengeDetails() {
    auto text = Engine::Resources::ReadText(ChallengeDetailsResource);
    if (!text) {
        Log::Warning("Challenge details resource not found");
        return {};
    }
    return ParseChallengeDetails(*text);
}

ChallengeTable App::ParseChallengeDetails(std::string_view text) {
    std::vector<Challenge> challenges;
    try {
        Engine::Json json = Engine::ParseJsonText(text);
        Engine::JsonObjectReader in(json, "");
        in.ObjectArray("Data", [&](const Engine::JsonObjectReader& element) {
            Challenge challenge = DataContainers::ReadChallenge(element);
            // A level count of 0 or less is replaced by 1 and the other four values are kept, so a
            // bad count does not cost the catalogue an entry.
            if (challenge.DifficultyLevels() < 1) {
                Log::Error("Challenge " + std::to_string(challenge.Id()) + " at " + element.Path() +
                           " has _difficultyLevels " + std::to_string(challenge.DifficultyLevels()) +
                           "; using 1");
                challenge = Challenge(challenge.Id(), challenge.ChallengeName(), challenge.EpisodeName(),
                                      challenge.SceneName(), 1);
            }
            // Entries are collected in a list first; a read error in the middle therefore yields
            // an empty table, not a partly filled one.
            challenges.push_back(std::move(challenge));
        });
    } catch (const Engine::JsonReadError& error) {
        // Like a missing catalogue: the app runs with no challenges.
        Log::Error(std::string("Challenge details resource ") + ChallengeDetailsResource +
                   " could not be read: " + error.what() + "; no challenges");
        return {};
    }
    ChallengeTable table;
    for (auto& challenge : challenges) {
        try {
            table.Add(challenge.Id(), challenge);
        } catch (const DataContainers::DuplicateKeyError&) {
            Log::Error("Tried to add a challenge with the same ID as another challenge. Challenge IDs must be unique");
            // Unlike unreadable text, a duplicate ID is not tolerated: the exception leaves
            // Initialize before _store is set, so the app remains uninitialised.
            throw;
        }
    }
    return table;
}

}  // namespace Vell::Store
