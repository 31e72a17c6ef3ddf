#pragma once
// The tutorial scene's set-up: while the scene lives, the tutorial's user
// data manager takes the real one's place for everything in it, so no save,
// unlock, vocabulary or skill update made during the tutorial reaches the
// learner's progress. The other services (App, preferences, the game data
// manager) are the run's own, taken from the world's container when the
// installer wakes.
#include "engine/core/Component.h"
#include "persistence/TutorialUserDataManager.h"

namespace Vell::Store {
class App;
}
namespace Vell::Engine {
class Preferences;
}
namespace Vell::GameControllers {
class GameDataManager;
}

namespace Vell::ChallengeControllers {

class TutorialInstaller : public Engine::Component {
public:
    void InstallBindings();

    GameControllers::IUserDataManager& UserDataManager() { return _userDataManager; }
    Store::App* App() const { return _app; }
    Engine::Preferences* Preferences() const { return _preferences; }
    GameControllers::GameDataManager* GameDataManager() const { return _gameDataManager; }

protected:
    void Awake() override { InstallBindings(); }

private:
    GameControllers::TutorialUserDataManager _userDataManager;
    Store::App* _app = nullptr;
    Engine::Preferences* _preferences = nullptr;
    GameControllers::GameDataManager* _gameDataManager = nullptr;
    bool _installed = false;
};

}  // namespace Vell::ChallengeControllers
