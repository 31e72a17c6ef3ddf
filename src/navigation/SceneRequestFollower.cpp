/*
 * Turns changes of the store's TargetSceneName into scene loads and dispatches one action when a
 * request ends. _pending holds the awaited name. The scene-loaded listener closes the request on
 * success; a task started with the load closes it if the name is still there after the attempt.
 */
#include "navigation/SceneRequestFollower.h"

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "navigation/MainInstaller.h"
#include "store/App.h"
#include "store/actions/NavigationActions.h"

namespace Vell::GameControllers {
namespace {

Store::App* FindApp(Engine::World& world) {
    Engine::Di::Container* container = MainInstaller::ProjectContainer(world);
    return container ? container->TryResolve<Store::App>() : nullptr;
}

}  // namespace

void SceneRequestFollower::Start() {
    Store::App* app = FindApp(GetWorld());
    if (!app || !app->Store()) {
        Engine::Log::Error("SceneRequestFollower: the app store is not available");
        return;
    }
    app->Store()
        ->AsObservable()
        .Select([](const Store::State& state) { return state.TargetSceneName.value_or(std::string()); })
        .DistinctUntilChanged()
        .Subscribe([this](const std::string& name) { OnTargetScene(name); })
        .AddTo(Disposables());
    Disposables().Add(GetWorld().AddSceneLoadedListener([this](const std::string& name, int) {
        if (name == _pending) Complete();
    }));
}

void SceneRequestFollower::OnTargetScene(const std::string& name) {
    if (name.empty()) return;
    Engine::Log::Info("Loading scene " + name);
    _pending = name;
    GetWorld().LoadScene(name);
    StartTask(CloseIfNotLoaded(name), "CloseIfNotLoaded");
}

// The name is taken by value because the task can outlive the caller's reference.
Engine::Task SceneRequestFollower::CloseIfNotLoaded(std::string name) {
    // The load happens at the end of a frame: wait until it has been tried.
    do {
        co_await Engine::NextFrame{};
    } while (GetWorld().SceneLoadPending());
    // A different _pending means the load succeeded or a newer request took over.
    if (_pending != name) co_return;
    Engine::Log::Error("Scene change to " + name + " failed; staying on " + GetWorld().ActiveScene().Name());
    Complete();
}

void SceneRequestFollower::Complete() {
    // Cleared before the dispatch, so a new request raised during it is not wiped.
    _pending.clear();
    if (Store::App* app = FindApp(GetWorld())) app->Dispatch(Actions::SceneChangeCompletedAction());
}

}  // namespace Vell::GameControllers
