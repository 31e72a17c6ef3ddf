#include "services/events/EventController.h"

#include <algorithm>
#include <utility>

namespace Vell::Events {

EventController* EventController::_instance = nullptr;

namespace {
EventController::InstanceFinder& Finder() {
    static EventController::InstanceFinder finder;
    return finder;
}
}  // namespace

EventController::~EventController() {
    if (_instance == this) _instance = nullptr;
}

EventController* EventController::Instance() {
    if (!_instance && Finder()) {
        if (EventController* found = Finder()()) _instance = found;
    }
    return _instance;
}

void EventController::SetInstanceFinder(InstanceFinder finder) { Finder() = std::move(finder); }

bool EventController::Register() {
    if (_instance && _instance != this) return false;
    _instance = this;
    return true;
}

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
