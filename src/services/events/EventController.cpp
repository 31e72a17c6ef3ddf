/*
 * Keeps each handler in two indexes that share one wrapper: a list per event class, which Publish
 * walks in subscription order, and a lookup by handler key, which tells Remove what to take out.
 * Add and Remove have to change both together.
 */
#include "services/events/EventController.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "engine/core/World.h"

namespace Vell::Events {

namespace {
// Wiring, not state: set once at start-up to the same function every time.
std::atomic<EventController::InstanceFinder> gFinder{nullptr};
}  // namespace

EventController::~EventController() = default;

EventController* EventController::Instance(Engine::World& world) {
    if (auto* bus = world.Services().TryGet<EventController>()) return bus;
    InstanceFinder finder = gFinder.load();
    if (!finder) return nullptr;
    EventController* found = finder(world);
    // Register refuses if the world gained another bus while the finder ran; the lookup below then
    // returns that one.
    if (found && found->Register(world)) return found;
    return world.Services().TryGet<EventController>();
}

void EventController::SetInstanceFinder(InstanceFinder finder) { gFinder.store(finder); }

bool EventController::Register(Engine::World& world) {
    EventController* registered = world.Services().TryGet<EventController>();
    if (registered) return registered == this;
    _registration = world.Services().SetScoped<EventController>(*this);
    return true;
}

// Expects a key not yet in the lookup, which Subscribe checks. With a duplicate, emplace would
// keep the old pointer while the list gained a second wrapper that Remove could not find.
void EventController::Add(std::type_index type, const HandlerKey& key, Wrapper wrapper) {
    auto pointer = std::make_shared<Wrapper>(std::move(wrapper));
    _delegateLookup.emplace(key, pointer);
    _delegates[type].push_back(std::move(pointer));
}

void EventController::Remove(std::type_index type, const HandlerKey& key) {
    auto found = _delegateLookup.find(key);
    if (found == _delegateLookup.end()) return;
    if (auto entry = _delegates.find(type); entry != _delegates.end()) {
        std::erase(entry->second, found->second);
        if (entry->second.empty()) _delegates.erase(entry);
    }
    // Erased last, because the list erase above compares against the pointer held here.
    _delegateLookup.erase(found);
}

void EventController::Publish(GameEvent& e) {
    auto entry = _delegates.find(typeid(e));
    if (entry == _delegates.end()) return;
    // The list as it is now; the shared pointers keep each wrapper alive even
    // if its registration is removed during the publish.
    const std::vector<WrapperPtr> snapshot = entry->second;
    for (const auto& wrapper : snapshot) (*wrapper)(e);
}

std::size_t EventController::HandlerCount(std::type_index eventType) const {
    auto entry = _delegates.find(eventType);
    return entry == _delegates.end() ? 0 : entry->second.size();
}

}  // namespace Vell::Events
