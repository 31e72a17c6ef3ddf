#pragma once
// The scene camera as the app's controllers see it: a position in scene
// space (depth -10 by convention) and an orthographic size (half the visible
// height), set in the scene editor ("x", "y", "z", "orthographicSize").
// The main camera is the one on the object named "Main Camera", else the
// first one found.
#include "engine/core/Component.h"
#include "services/events/GameEvent.h"

namespace Vell::GameControllers {

class Camera2D : public Engine::Component {
public:
    static constexpr const char* MainCameraName = "Main Camera";

    // The main camera of the loaded scenes, or null.
    static Camera2D* Main(const Engine::World& world);

    Events::Vector3 Position() const { return {x, y, z}; }
    void SetPosition(Events::Vector3 position) {
        x = position.x;
        y = position.y;
        z = position.z;
    }

    float x = 0;
    float y = 0;
    float z = -10;
    float orthographicSize = 5;
};

}  // namespace Vell::GameControllers
