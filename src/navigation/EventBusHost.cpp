/*
 * Registers the event bus it holds with the world, and finds a host's bus by searching the object
 * trees. When registration is refused, the host asks for the removal of its whole object.
 */
#include "navigation/EventBusHost.h"

#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace Vell::GameControllers {

void EventBusHost::Awake() {
    if (!_bus.Register(GetWorld())) {
        Engine::Log::Info("EventController: a bus exists already; removing " + Owner().Path());
        GetWorld().Destroy(&Owner());
    }
}

namespace {
Events::EventController* FindIn(const std::vector<std::unique_ptr<Engine::GameObject>>& objects) {
    for (const auto& object : objects) {
        // A host that has asked for its removal may still be in the tree, so it is skipped
        // together with its children. Otherwise an object is checked before its children, and
        // those before its next sibling.
        if (object->IsDestroyRequested()) continue;
        if (auto* host = object->GetComponent<EventBusHost>()) return &host->Bus();
        if (auto* found = FindIn(object->Children())) return found;
    }
    return nullptr;
}
}  // namespace

Events::EventController* EventBusHost::FindBus(Engine::World& world) {
    // The surviving objects first: a host arriving with a later scene is the copy.
    if (auto* bus = FindIn(world.PersistentScene().Roots())) return bus;
    return FindIn(world.ActiveScene().Roots());
}

}  // namespace Vell::GameControllers
