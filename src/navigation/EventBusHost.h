#pragma once
// The scene component that holds the run's one event bus (scene type
// "EventController"). It sits below the long-lived "Game Controller" object
// and so lives for the whole run. A second host arriving with a later scene
// finds a bus registered already and removes its own object.
#include "engine/core/Component.h"
#include "services/events/EventController.h"

namespace Vell::GameControllers {

class EventBusHost : public Engine::Component {
public:
    Events::EventController& Bus() { return _bus; }

    // The bus a lookup should use: the first host among the objects that
    // survive scene changes, else the first of the active scene. For
    // EventController's finder.
    static Events::EventController* FindBus(Engine::World& world);

protected:
    void Awake() override;

private:
    Events::EventController _bus;
};

}  // namespace Vell::GameControllers
