#pragma once
// Plain actions handled by NavigationReducers.
#include <string>
#include <utility>
#include <optional>

#include "store/Redux.h"

namespace Vell::Actions {

// Asks the scene manager for a scene, with an optional transition.
class ChangeSceneAction : public Redux::IAction {
public:
    ChangeSceneAction(std::string sceneName, std::optional<std::string> transition) : _sceneName(std::move(sceneName)), _transition(std::move(transition)) {}
    const std::string& SceneName() const { return _sceneName; }
    const std::optional<std::string>& Transition() const { return _transition; }

private:
    std::string _sceneName;
    std::optional<std::string> _transition;
};

// The requested scene has loaded.
class SceneChangeCompletedAction : public Redux::IAction {};

}  // namespace Vell::Actions
