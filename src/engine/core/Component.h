#pragma once
// Components and their lifecycle, in this order:
//   Awake      once, when the object is first active in the hierarchy
//   OnEnable   each time the component becomes enabled and active
//   Start      once, at the first frame the component is enabled and active
//   Update / LateUpdate   every frame while enabled and active
//   OnDisable  each time it stops being enabled and active
//   OnDestroy  once, at the end of the frame in which it was destroyed
// A component's frame tasks are stopped when its object becomes inactive and
// when it is destroyed.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/rx/Subscription.h"

namespace Vell::Engine {

class GameObject;
class World;
class ComponentTypeInfo;

class Component : public Object {
public:
    ~Component() override;

    GameObject& Owner() const { return *_gameObject; }
    World& GetWorld() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, and its object is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // The registered type of this component (null for unregistered types).
    const ComponentTypeInfo* TypeInfo() const { return _typeInfo; }

    // Frame tasks owned by this component. Starting runs the task at once up
    // to its first wait. On an inactive object nothing starts (logged).
    TaskHandle StartTask(Task task, std::string name = {});
    void StopTask(const TaskHandle& handle);
    void StopTask(std::string_view name);
    void StopAllTasks();

    // Named messages ("call method M on the object named N with one text").
    void RegisterMessage(std::string method, std::function<void(const std::string&)> handler);
    bool ReceiveMessage(const std::string& method, const std::string& argument);

    // Callbacks run when this component is destroyed.
    void OnDestroyed(std::function<void()> callback);
    // Subscriptions tied to this component's life: disposed right after OnDestroy.
    Rx::DisposeBag& Disposables() { return _disposables; }

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class World;
    friend class ComponentRegistry;

    GameObject* _gameObject = nullptr;
    const ComponentTypeInfo* _typeInfo = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledCalled = false;  // OnEnable delivered and OnDisable not yet
    bool _destroyRequested = false;
    bool _destroyed = false;
    std::map<std::string, std::function<void(const std::string&)>, std::less<>> _messages;
    std::vector<std::function<void()>> _destroyCallbacks;
    Rx::DisposeBag _disposables;
};

}  // namespace Vell::Engine
