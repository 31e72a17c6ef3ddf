#pragma once
// Follows the scene the state asks for: when State.TargetSceneName changes to
// a non-empty name, that scene replaces the current one at the end of the
// frame, and SceneChangeCompletedAction is dispatched once it has loaded.
// A scene that fails to load is logged and the request is closed the same
// way, so that it can be asked for again. It lives on the surviving "Game
// Controller" object. (Screen transitions are not drawn yet; the change is
// immediate.)
#include <string>

#include "engine/core/Component.h"

namespace Vell::GameControllers {

class SceneRequestFollower : public Engine::Component {
protected:
    void Start() override;

private:
    void OnTargetScene(const std::string& name);
    Engine::Task CloseIfNotLoaded(std::string name);
    void Complete();

    std::string _pending;
};

}  // namespace Vell::GameControllers
