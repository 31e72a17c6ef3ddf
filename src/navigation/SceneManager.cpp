/*
 * Runs a scene change as a chain of callbacks, with _currentTransitionObject,
 * _changeWithoutTransition and _loadingScene as its state. Store changes and transition events
 * enter at LoadSceneTransition, which has the screen covered before BeginLoad asks the world or
 * the package source for the scene. A load that arrives reaches OnSceneLoaded, whose
 * LevelLoadedEvent starts the uncovering; one that does not is handled by WatchLoad or
 * FailPackageScene. EndTransition then clears the state, so that the next change is accepted.
 */
#include "navigation/SceneManager.h"

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "navigation/CommonPaths.h"
#include "navigation/LoadScene.h"
#include "engine/storage/Preferences.h"
#include "navigation/MainInstaller.h"
#include "content/download/PackageSceneSource.h"
#include "navigation/Transition.h"
#include "persistence/GameDataManager.h"
#include "services/events/EventController.h"
#include "store/App.h"
#include "store/actions/NavigationActions.h"

namespace Vell::GameControllers {

using Engine::Log;

Transition* SceneManager::CurrentTransition() const { return _currentTransition.Get(); }

void SceneManager::Awake() {
    // A copy arriving with a later load of the first scene leaves the work to the live one.
    if (Owner().IsDestroyRequested() || GetWorld().Services().TryGet<SceneManager>()) {
        // Start checks this flag, so a spare copy never subscribes to the store either.
        _inert = true;
        return;
    }
    // Being in the services is what makes a later copy inert, so this comes before the other
    // set-up.
    _registration = GetWorld().Services().SetScoped<SceneManager>(*this);
    if (Engine::Di::Container* container = MainInstaller::ProjectContainer(GetWorld())) {
        if (!_app) _app = container->TryResolve<Store::App>();
        if (!_gameDataManager) _gameDataManager = container->TryResolve<GameDataManager>();
        if (!_preferences) _preferences = container->TryResolve<Engine::Preferences>();
    }
    if (auto* bus = Events::EventController::Instance(GetWorld())) {
        Disposables().Add(bus->SubscribeScoped(this, &SceneManager::LoadSceneTransition));
        Disposables().Add(bus->SubscribeScoped(this, &SceneManager::LoadScene));
    }
    Disposables().Add(GetWorld().AddSceneLoadedListener(
        [this](const std::string& name, int index) { OnSceneLoaded(name, index); }));
}

void SceneManager::Start() {
    if (_inert) return;
    if (!_app || !_app->Store()) {
        Log::Error("SceneManager: the app store is not available");
        return;
    }
    // The distinct step has to come before the empty names are dropped. For the names A, empty, A,
    // the empty one separates the two requests and both open A; filtering first would leave A, A
    // and swallow the second.
    _app->Store()
        ->AsObservable()
        .Select([](const Store::State& state) { return state.TargetSceneName.value_or(std::string()); })
        .DistinctUntilChanged()
        .Where([](const std::string& name) { return !name.empty(); })
        .Subscribe([this](const std::string& name) {
            const auto& transition = _app->Store()->GetState().TransitionType;
            // Applied again for targets that did not come through the LoadScene component. A name
            // already swapped to the old review scene passes through unchanged.
            Events::LoadSceneTransitionEvent request(transition.value_or(CommonPaths::SCENE_TRANSITION_FADE_WHITE),
                                                     LoadScene::ResolveScene(name, _preferences));
            LoadSceneTransition(request);
        })
        .AddTo(Disposables());
}

void SceneManager::LoadSceneTransition(Events::LoadSceneTransitionEvent& evnt) {
    if (IsTransitionRunning()) {
        Log::Info(AlreadyTransitioning);
        return;
    }
    const std::string sceneName = evnt.LevelID();
    Log::Info("Loading scene " + sceneName);
    Engine::GameObject* copy = evnt.TransitionURI() == "none" ? nullptr : GetWorld().Instantiate(evnt.TransitionURI());
    Transition* transition = copy ? copy->GetComponentInChildren<Transition>(true) : nullptr;
    if (!transition) {
        // A copy without a Transition could never report that the screen is covered, so it is
        // removed and the change goes on without it.
        if (copy) GetWorld().Destroy(copy);
        Log::Warning("No scene transition at '" + evnt.TransitionURI() + "'; changing to " + sceneName +
                     " without a transition");
        // Set before the load, as IsTransitionRunning reads it: requests are dropped until the new
        // scene arrives or the load fails.
        _changeWithoutTransition = true;
        BeginLoad(sceneName);
        return;
    }
    // The copy covers the screen while its scene is replaced, so it has to survive that change.
    if (!copy->Parent()) GetWorld().DontDestroyOnLoad(*copy);
    _currentTransitionObject = copy;
    _currentTransition = transition;
    // The name is captured by value, because the event it came from is gone by the time the screen
    // is covered.
    _transitionListeners.Add(transition->TransitionInCompleted().AddListener([this, sceneName] {
        BeginLoad(sceneName);
    }));
    _transitionListeners.Add(transition->TransitionOutCompleted().AddListener([this] { EndTransition(); }));
    if (auto* bus = Events::EventController::Instance(GetWorld())) {
        _levelLoadedOnce = bus->SubscribeScoped(this, &SceneManager::OnLevelLoaded);
    }
    // Comes last, so that a transition that completes at once still finds its listeners in place.
    transition->SetTransitionState(TransitionState::TransitioningIn);
}

// Goes straight to the world, without a cover; OnSceneLoaded still reports the finished load to
// the bus and the store.
void SceneManager::LoadScene(Events::LoadSceneEvent& evnt) {
    if (IsTransitionRunning()) {
        Log::Info(AlreadyTransitioning);
        return;
    }
    Log::Info("Loading scene " + evnt.SceneID());
    GetWorld().LoadScene(evnt.SceneID());
}

void SceneManager::BeginLoad(const std::string& sceneName) {
    _loadingScene = sceneName;
    if (auto* packages = GetWorld().Services().TryGet<IPackageSceneSource>();
        packages && packages->IsAssetBundleLevel(sceneName)) {
        // The reply may come after this component is gone, so the weak reference is tested before
        // any member is touched. The name test then drops a reply to a request that is no longer
        // the current one.
        Engine::Weak<Engine::Component> self(this);
        packages->LoadChallenge(sceneName, [this, self, sceneName](bool ok, const std::string& error) {
            if (!self || _loadingScene != sceneName) return;
            // Watching starts only with the reply; started earlier, it could take a package still
            // being fetched for a failed load.
            if (ok) StartTask(WatchLoad(sceneName), "WatchLoad");
            else FailPackageScene(sceneName, error);
        });
        return;
    }
    GetWorld().LoadScene(sceneName);
    StartTask(WatchLoad(sceneName), "WatchLoad");
}

void SceneManager::FailPackageScene(const std::string& sceneName, const std::string& error) {
    _loadingScene.clear();
    Log::Error("Scene change to " + sceneName + " failed: its content package could not be opened (" + error +
               "); back to the menu");
    if (Transition* transition = _currentTransition.Get()) {
        // Loading the menu below publishes a LevelLoadedEvent too; dropping the subscription keeps
        // it from starting the uncovering a second time.
        _levelLoadedOnce.Dispose();
        transition->SetTransitionState(TransitionState::TransitioningOut);
    } else {
        EndTransition();
    }
    if (_app) _app->Dispatch(Actions::SceneChangeCompletedAction());
    // Already on the menu, there is no load to wait for and the notice appears at once. Otherwise
    // it would be made in the scene about to be replaced, so OnSceneLoaded shows it when the menu
    // arrives.
    if (GetWorld().ActiveScene().Name() == SceneNames::Start) {
        ShowContentNotice();
    } else {
        _noticePending = true;
        GetWorld().LoadScene(SceneNames::Start);
    }
}

void SceneManager::ShowContentNotice() {
    _noticePending = false;
    Engine::GameObject* canvas = GetWorld().Find("Canvas");
    if (!GetWorld().Instantiate(ContentNoticeTemplate, canvas)) Log::Warning(std::string("No notice at ") + ContentNoticeTemplate);
}

// The name is taken by value because a coroutine outlives the call: a reference could dangle after
// the first co_await.
Engine::Task SceneManager::WatchLoad(std::string sceneName) {
    // The load happens at the end of a frame: wait until it has been tried.
    do {
        co_await Engine::NextFrame{};
    } while (GetWorld().SceneLoadPending());
    // OnSceneLoaded empties _loadingScene on success, so a name still equal to this one means the
    // load was tried and failed.
    if (_loadingScene != sceneName) co_return;
    _loadingScene.clear();
    Log::Error("Scene change to " + sceneName + " failed; staying on " + GetWorld().ActiveScene().Name());
    if (Transition* transition = _currentTransition.Get()) {
        _levelLoadedOnce.Dispose();
        transition->SetTransitionState(TransitionState::TransitioningOut);
    } else {
        // With a transition, the end comes through its completed listener. Without one it has to
        // be called here, or _changeWithoutTransition would stay true and block later requests.
        EndTransition();
    }
    if (_app) _app->Dispatch(Actions::SceneChangeCompletedAction());
}

void SceneManager::OnSceneLoaded(const std::string& sceneName, int index) {
    if (sceneName == _loadingScene) _loadingScene.clear();
    if (_noticePending && sceneName == SceneNames::Start) ShowContentNotice();
    // Without a transition there is nothing to uncover, so the change ends here, before the event
    // and the action below can lead to a new request.
    if (_changeWithoutTransition) EndTransition();
    // The level id is set before the event goes out, so its subscribers already find the new
    // level.
    if (_gameDataManager) _gameDataManager->SetCurrentLevelID(sceneName);
    if (auto* bus = Events::EventController::Instance(GetWorld())) bus->Publish(Events::LevelLoadedEvent(index));
    if (_app && _app->Store()) _app->Dispatch(Actions::SceneChangeCompletedAction());
}

void SceneManager::OnLevelLoaded(Events::LevelLoadedEvent&) {
    // One event serves one change; a further load must not restart the uncovering.
    _levelLoadedOnce.Dispose();
    if (Transition* transition = _currentTransition.Get()) transition->SetTransitionState(TransitionState::TransitioningOut);
}

void SceneManager::EndTransition() {
    _changeWithoutTransition = false;
    // The listeners go before the copy is destroyed, so none of them can run for a change that is
    // over.
    _transitionListeners.DisposeAll();
    _levelLoadedOnce.Dispose();
    if (Engine::GameObject* copy = _currentTransitionObject.Get()) GetWorld().Destroy(copy);
    _currentTransitionObject = {};
    _currentTransition = {};
}

}  // namespace Vell::GameControllers
