/*
 * Picks the main camera by name first, and scans the active objects when the named one is absent
 * or has no camera.
 */
#include "navigation/Camera2D.h"

#include "engine/core/World.h"

namespace Vell::GameControllers {

Camera2D* Camera2D::Main(const Engine::World& world) {
    if (Engine::GameObject* named = world.Find(MainCameraName)) {
        if (auto* camera = named->GetComponent<Camera2D>()) return camera;
    }
    Camera2D* found = nullptr;
    world.ForEachObject([&found](Engine::GameObject& object) {
        // The visit does not stop at a match, so this check keeps the first.
        if (!found && object.ActiveInHierarchy()) found = object.GetComponent<Camera2D>();
    });
    return found;
}

}  // namespace Vell::GameControllers
