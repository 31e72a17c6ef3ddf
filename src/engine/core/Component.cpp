/*
 * Delivers enable changes, frame tasks and named messages for a component. Tasks are handed to the
 * world's scheduler with this component as owner, which lets them be stopped together. Most calls
 * check for an owning object first, because GetWorld dereferences it.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace Vell::Engine {

Component::~Component() = default;

World& Component::GetWorld() const { return _gameObject->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // Without an active object just the flag changes, and no callback runs here.
    if (!_gameObject || !_gameObject->ActiveInHierarchy() || _destroyed) return;
    if (enabled && !_enabledCalled) {
        // Set before the callback, so an OnEnable that calls SetEnabled(false) still gets its
        // matching OnDisable.
        _enabledCalled = true;
        OnEnable();
    } else if (!enabled && _enabledCalled) {
        _enabledCalled = false;
        OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroyed && _gameObject && _gameObject->ActiveInHierarchy();
}

TaskHandle Component::StartTask(Task task, std::string name) {
    // An empty handle is returned here, and the task is dropped without running.
    if (!_gameObject || !_gameObject->ActiveInHierarchy() || _destroyed) {
        Log::Warning("Frame task '" + name + "' could not start: its object '" +
                     (_gameObject ? _gameObject->Name() : std::string("?")) + "' is inactive");
        return {};
    }
    return GetWorld().Tasks().Start(this, std::move(task), std::move(name));
}

void Component::StopTask(const TaskHandle& handle) {
    if (_gameObject) GetWorld().Tasks().Stop(handle.Id());
}

void Component::StopTask(std::string_view name) {
    if (_gameObject) GetWorld().Tasks().StopByName(this, name);
}

void Component::StopAllTasks() {
    if (_gameObject) GetWorld().Tasks().StopOwnedBy(this);
}

void Component::RegisterMessage(std::string method, std::function<void(const std::string&)> handler) {
    // Registering a name again replaces its earlier handler.
    _messages[std::move(method)] = std::move(handler);
}

bool Component::ReceiveMessage(const std::string& method, const std::string& argument) {
    auto it = _messages.find(method);
    // False tells the caller that nothing was run.
    if (it == _messages.end() || _destroyed) return false;
    auto handler = it->second;  // the handler may re-register itself
    handler(argument);
    return true;
}

void Component::OnDestroyed(std::function<void()> callback) { _destroyCallbacks.push_back(std::move(callback)); }

}  // namespace Vell::Engine
