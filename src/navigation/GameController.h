#pragma once
// Keeps its object, the "Game Controller", alive across scene changes. When
// it wakes and another instance exists already, it removes its own object
// (at the end of the frame); otherwise it becomes the instance and moves
// its object to the scene that survives scene changes. One instance per world.
#include "engine/core/Component.h"

namespace Vell::GameControllers {

class GameController : public Engine::Component {
public:
    static constexpr const char* ObjectName = "Game Controller";

    // The world's live instance, or null.
    static GameController* Instance(Engine::World& world);

    ~GameController() override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Rx::Subscription _registration;  // in the world's services
};

}  // namespace Vell::GameControllers
