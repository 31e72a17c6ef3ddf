/*
 * Turns a button's request into a scene-change action on the store. The requested name is first
 * swapped if a preference asks for it, then dispatched with the path of the chosen transition.
 */
#include "navigation/LoadScene.h"

#include "engine/log/Log.h"
#include "engine/storage/Preferences.h"
#include "navigation/MainInstaller.h"
#include "store/App.h"
#include "store/actions/NavigationActions.h"

namespace Vell::GameControllers {

void LoadScene::Awake() {
    if (Engine::Di::Container* container = MainInstaller::ProjectContainer(GetWorld())) {
        // A pointer set before waking is kept; only a null one is filled from the container.
        if (!_app) _app = container->TryResolve<Store::App>();
        if (!_preferences) _preferences = container->TryResolve<Engine::Preferences>();
    }
}

std::string LoadScene::ResolveScene(const std::string& sceneId, const Engine::Preferences* preferences) {
    // Without preferences, or with any value but 1, the name passes through unchanged: 0 or 2
    // still opens the Review scene.
    if (sceneId == SceneNames::Review && preferences && preferences->GetInt(OldReviewPanelKey, 0) == 1) {
        return SceneNames::ReviewOld;
    }
    return sceneId;
}

void LoadScene::OnLoadScene(const std::string& sceneId) {
    if (!_app) {
        Engine::Log::Error("LoadScene: no App; cannot open " + sceneId);
        return;
    }
    _app->Dispatch(Actions::ChangeSceneAction(ResolveScene(sceneId, _preferences),
                                              CommonPaths::ResolveTransitionPath(_sceneTransition)));
}

}  // namespace Vell::GameControllers
