#pragma once
// Makes the challenge list's buttons: each Create builds a new copy of the
// challenge-button template at the top of the active scene (the caller moves
// it under its list). Bound in the run's container by MainInstaller; the
// menus take the ChallengeButtonItem from the copy.
#include <string>

#include "engine/core/World.h"

namespace Vell::GameControllers {

class ChallengeButtonFactory {
public:
    static constexpr const char* DefaultTemplate = "Prefabs/Menus/ChallengeButton";

    ChallengeButtonFactory(Engine::World& world, std::string templatePath)
        : _world(world), _templatePath(templatePath.empty() ? DefaultTemplate : std::move(templatePath)) {}
    // Null when the template cannot be built (logged by the world).
    Engine::GameObject* Create() const { return _world.Instantiate(_templatePath); }
    const std::string& TemplatePath() const { return _templatePath; }

private:
    Engine::World& _world;
    std::string _templatePath;
};

}  // namespace Vell::GameControllers
