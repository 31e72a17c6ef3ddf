#pragma once
// Changes scenes behind a transition. It lives on the long-lived "Game
// Controller" object.
//
// Requests: State.TargetSceneName changing to a non-empty name (watched from
// Start; the transition is State.TransitionType, else the fade-white one;
// "Review" opens "Review_Old" while the preference "OldReviewPanel" is 1),
// LoadSceneTransitionEvent and LoadSceneEvent (no transition) on the bus.
// One change at a time: a request while a transition runs logs "Scene
// transition is already taking place!" and is dropped.
//
// A change: the transition template is copied and kept across scene changes
// and starts covering; once covered the scene is loaded; on LevelLoadedEvent
// the transition uncovers; once uncovered its copy is destroyed and the next
// change may start. Every load that completes sets the game data's level id,
// publishes LevelLoadedEvent (index in the scene list) and dispatches
// SceneChangeCompletedAction.
//
// One manager per world (in its services); a second one does nothing.
//
// Failures never leave the screen covered: a template that cannot be made
// (a wrong path, "none") is logged and the scene is changed without a
// transition; a scene that fails to load is logged ("Scene change to X
// failed; staying on Y"), the screen is uncovered and the request closed with
// SceneChangeCompletedAction, so the same scene can be asked for again.
//
// A scene that a downloaded content package provides (IPackageSceneSource
// in the world's services) is loaded from the package once the screen is
// covered. When the package cannot be fetched or fails its checks, the
// failure is logged ("Scene change to X failed: its content package could
// not be opened (...)"), the screen is uncovered, the request closed with
// SceneChangeCompletedAction, and the learner is on the menu ("Start") with
// the notice ContentNoticeTemplate over it.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "services/events/SceneEvents.h"

namespace Vell::Engine {
class Preferences;
}
namespace Vell::Store {
class App;
}

namespace Vell::GameControllers {

class GameDataManager;
class Transition;

class SceneManager : public Engine::Component {
public:
    static constexpr const char* AlreadyTransitioning = "Scene transition is already taking place!";
    static constexpr const char* ContentNoticeTemplate = "Prefabs/Menus/ContentNotice";

    void LoadSceneTransition(Events::LoadSceneTransitionEvent& evnt);
    void LoadScene(Events::LoadSceneEvent& evnt);
    void OnSceneLoaded(const std::string& sceneName, int index);

    bool IsTransitionRunning() const { return _currentTransitionObject.Get() != nullptr || _changeWithoutTransition; }
    Transition* CurrentTransition() const;

    Store::App* _app = nullptr;
    GameDataManager* _gameDataManager = nullptr;
    Engine::Preferences* _preferences = nullptr;

protected:
    void Awake() override;
    void Start() override;

private:
    void OnLevelLoaded(Events::LevelLoadedEvent& evnt);
    void BeginLoad(const std::string& sceneName);
    Engine::Task WatchLoad(std::string sceneName);
    void EndTransition();
    void FailPackageScene(const std::string& sceneName, const std::string& error);
    void ShowContentNotice();

    Engine::Weak<Engine::GameObject> _currentTransitionObject;
    Engine::Weak<Transition> _currentTransition;
    std::string _loadingScene;           // asked of the world, not yet loaded
    bool _changeWithoutTransition = false;  // a change whose template could not be made
    bool _noticePending = false;            // the content notice waits for the menu
    Engine::Rx::Subscription _levelLoadedOnce;
    Engine::Rx::DisposeBag _transitionListeners;
    bool _inert = false;
    Engine::Rx::Subscription _registration;  // this manager in the world's services
};

}  // namespace Vell::GameControllers
