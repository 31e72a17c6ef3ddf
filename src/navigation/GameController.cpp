#include "navigation/GameController.h"

#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace Vell::GameControllers {

GameController* GameController::_instance = nullptr;

void GameController::Awake() {
    if (_instance && _instance != this) {
        GetWorld().Destroy(&Owner());
        return;
    }
    _instance = this;
    if (Owner().Parent()) {
        Engine::Log::Warning("GameController: " + Owner().Path() +
                             " is not a top-level object and will not survive scene changes");
        return;
    }
    GetWorld().DontDestroyOnLoad(Owner());
}

// A world torn down as a whole destroys its objects without OnDestroy.
GameController::~GameController() {
    if (_instance == this) _instance = nullptr;
}

void GameController::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

}  // namespace Vell::GameControllers
