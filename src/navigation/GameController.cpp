/*
 * Keeps a single instance in the world's services: the first to wake registers itself, and a later
 * one finds it there and destroys its own object.
 */
#include "navigation/GameController.h"

#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace Vell::GameControllers {

GameController* GameController::Instance(Engine::World& world) {
    return world.Services().TryGet<GameController>();
}

void GameController::Awake() {
    if (GameController* live = Instance(GetWorld()); live && live != this) {
        GetWorld().Destroy(&Owner());
        return;
    }
    // Registration comes before the parent check, so an instance on a nested object still counts
    // as the live one, though it is not moved to the surviving scene.
    _registration = GetWorld().Services().SetScoped<GameController>(*this);
    if (Owner().Parent()) {
        Engine::Log::Warning("GameController: " + Owner().Path() +
                             " is not a top-level object and will not survive scene changes");
        return;
    }
    GetWorld().DontDestroyOnLoad(Owner());
}

// A world torn down as a whole destroys its objects without OnDestroy.
GameController::~GameController() { _registration.Dispose(); }

void GameController::OnDestroy() { _registration.Dispose(); }

}  // namespace Vell::GameControllers
