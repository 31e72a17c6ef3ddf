/*
 * Runs a world: Step advances the clock and takes systems, messages, components and tasks through
 * one frame, and EndFrame then frees what was destroyed and swaps scenes. Component callbacks can
 * create, move, deactivate or destroy objects, and the code is shaped by that: Destroy only marks
 * and queues, FlushDestroyed frees later, and the activation walks copy their lists and check
 * again between callbacks. The flags _awoken, _enabledCalled, _started and _destroyed record which
 * callbacks a component has had, so that one path can pick up where another left off.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/SceneLoader.h"
#include "engine/log/Log.h"

namespace Vell::Engine {

World::World()
    : _persistentScene(std::make_unique<Scene>("DontDestroyOnLoad")), _activeScene(std::make_unique<Scene>("")) {
    _persistentScene->_live = true;
    _activeScene->_live = true;
}

World::~World() {
    // Tasks go first, so that no waiting coroutine remains when the objects it may refer to are
    // gone. Services go last, because components may still use them while their scenes are
    // destroyed.
    _tasks.StopAll();
    _activeScene.reset();
    _persistentScene.reset();
    _services.Clear();
}

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    return CreateObjectInScene(parent ? parent->GetScene() : *_activeScene, std::move(name), parent);
}

void World::MoveIntoWorld(GameObject& root, GameObject* parent) {
    std::unique_ptr<GameObject> owned = root.DetachFromParent();
    if (!owned) return;
    Scene& scene = parent ? parent->GetScene() : *_activeScene;
    std::function<void(GameObject&)> move = [&](GameObject& o) {
        o._scene = &scene;
        for (auto& child : o._children) move(*child);
    };
    move(root);
    root._parent = parent;
    if (parent) {
        parent->_children.push_back(std::move(owned));
    } else {
        scene._roots.push_back(std::move(owned));
    }
    // Waking comes after linking, so Awake sees the object under its new parent and in its new
    // scene. Components that are already awake are not woken twice.
    if (root.ActiveInHierarchy()) ActivateTree(root);
}

GameObject& World::CreateObjectInScene(Scene& scene, std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, scene, std::move(name));
    GameObject& ref = *object;
    ref._parent = parent;
    if (parent) {
        parent->_children.push_back(std::move(object));
    } else {
        scene._roots.push_back(std::move(object));
    }
    return ref;
}

void World::OnComponentAdded(Component& component) {
    GameObject& object = component.Owner();
    // On an inactive object the component stays unawoken until ActivateTree reaches it.
    if (!object.ActiveInHierarchy()) return;
    // Set before the call: if Awake leads to ActivateTree on this object, the component is not
    // woken again.
    component._awoken = true;
    component.Awake();
    // Awake may have disabled the component, deactivated the object or already led to OnEnable, so
    // everything is tested again.
    if (component._enabled && !component._enabledCalled && object.ActiveInHierarchy() && !component._destroyed) {
        component._enabledCalled = true;
        component.OnEnable();
    }
}

void World::ActivateTree(GameObject& object) {
    if (!object.ActiveInHierarchy()) return;
    // A copy, because Awake and OnEnable may add components and reallocate the object's own list.
    // OnComponentAdded handles the waking of such additions.
    std::vector<Component*> components;
    for (auto& c : object._components) components.push_back(c.get());
    for (Component* component : components) {
        if (!object.ActiveInHierarchy()) return;
        if (component->_destroyed) continue;
        if (!component->_awoken) {
            component->_awoken = true;
            component->Awake();
        }
        if (component->_enabled && !component->_enabledCalled && object.ActiveInHierarchy()) {
            component->_enabledCalled = true;
            component->OnEnable();
        }
    }
    std::vector<Weak<GameObject>> children;
    for (auto& child : object._children) children.emplace_back(child.get());
    for (auto& weak : children) {
        GameObject* child = weak.Get();
        // A child that an earlier callback freed, deactivated or moved to another parent is left
        // out.
        if (child && child->_activeSelf && child->_parent == &object) ActivateTree(*child);
    }
}

void World::DeactivateTree(GameObject& object) {
    std::vector<Component*> components;
    for (auto& c : object._components) components.push_back(c.get());
    for (Component* component : components) {
        // Deactivating ends the component's tasks for good; ActivateTree does not restart them.
        // _enabledCalled then limits OnDisable to components that had their OnEnable.
        _tasks.StopOwnedBy(component);
        if (component->_enabledCalled) {
            component->_enabledCalled = false;
            component->OnDisable();
        }
    }
    std::vector<Weak<GameObject>> children;
    for (auto& child : object._children) children.emplace_back(child.get());
    for (auto& weak : children) {
        if (GameObject* child = weak.Get()) DeactivateTree(*child);
    }
}

void World::Destroy(GameObject* object) {
    if (!object || object->_destroyRequested) return;
    // The whole subtree is marked at once, so a later Destroy on a child returns early and
    // StartAndUpdate skips these components for the rest of the frame. Only the top is queued,
    // since freeing it takes the rest along.
    std::function<void(GameObject&)> mark = [&](GameObject& o) {
        o._destroyRequested = true;
        for (auto& c : o._components) c->_destroyRequested = true;
        for (auto& child : o._children) mark(*child);
    };
    mark(*object);
    _pendingObjects.emplace_back(object);
}

void World::Destroy(Component* component) {
    if (!component || component->_destroyRequested) return;
    component->_destroyRequested = true;
    _pendingComponents.emplace_back(component);
}

void World::CallOnDestroy(GameObject& object) {
    // Children come before parents here, while DeactivateTree goes parent first. For an active
    // parent P with child C, DestroyNow gives OnDisable on P, then C, and OnDestroy on C, then P.
    for (auto& child : object._children) CallOnDestroy(*child);
    for (auto& component : object._components) {
        if (component->_destroyed) continue;
        _tasks.StopOwnedBy(component.get());
        component->_destroyed = true;
        if (component->_awoken) component->OnDestroy();
        component->_disposables.DisposeAll();
        // Moved out first, so a callback that registers another does not change the list being
        // walked.
        auto callbacks = std::move(component->_destroyCallbacks);
        for (auto& callback : callbacks) callback();
    }
}

void World::DestroyNow(GameObject& object) {
    if (object.ActiveInHierarchy()) DeactivateTree(object);
    CallOnDestroy(object);
    // Detached only now, so the handlers above still find the object in its place.
    std::unique_ptr<GameObject> owned = object.DetachFromParent();
    owned.reset();
}

void World::DestroyComponentNow(Component& component) {
    GameObject& object = component.Owner();
    _tasks.StopOwnedBy(&component);
    if (component._enabledCalled) {
        component._enabledCalled = false;
        component.OnDisable();
    }
    component._destroyed = true;
    if (component._awoken) component.OnDestroy();
    component._disposables.DisposeAll();
    auto callbacks = std::move(component._destroyCallbacks);
    for (auto& callback : callbacks) callback();
    // Frees the component, so nothing may touch it after this line; its object stays.
    std::erase_if(object._components, [&](auto& c) { return c.get() == &component; });
}

void World::FlushDestroyed() {
    // Destruction may request more destruction (OnDestroy handlers); loop until calm.
    while (!_pendingObjects.empty() || !_pendingComponents.empty()) {
        // Taken into a local list: requests made by handlers land in the emptied member and are
        // handled in the next pass of the outer loop.
        auto components = std::move(_pendingComponents);
        _pendingComponents.clear();
        for (auto& weak : components) {
            if (Component* component = weak.Get()) DestroyComponentNow(*component);
        }
        auto objects = std::move(_pendingObjects);
        _pendingObjects.clear();
        for (auto& weak : objects) {
            if (GameObject* object = weak.Get()) DestroyNow(*object);
        }
    }
}

void World::DestroyAllObjects() {
    for (Scene* scene : {_activeScene.get(), _persistentScene.get()}) {
        if (!scene) continue;
        // OnDestroy handlers may make objects; those go in the next round.
        for (int round = 0; round < 8 && !scene->_roots.empty(); ++round) {
            // Destroy ignores roots that are already marked. The limit of 8 rounds ends the loop
            // even if handlers keep making objects, in which case some remain.
            for (auto& root : scene->_roots) Destroy(root.get());
            FlushDestroyed();
        }
    }
}

void World::DontDestroyOnLoad(GameObject& object) {
    if (object._parent) {
        Log::Warning("DontDestroyOnLoad works only for top-level objects: '" + object.Path() + "'");
        return;
    }
    if (&object.GetScene() == _persistentScene.get()) return;
    // AttachBuiltScene destroys the roots of the active scene only, so a tree moved to the
    // persistent scene survives the next load. The move itself makes no Awake, OnEnable or
    // OnDisable call.
    std::unique_ptr<GameObject> owned = object.DetachFromParent();
    std::function<void(GameObject&)> move = [&](GameObject& o) {
        o._scene = _persistentScene.get();
        for (auto& child : o._children) move(*child);
    };
    move(object);
    _persistentScene->_roots.push_back(std::move(owned));
}

static GameObject* FindIn(const std::vector<std::unique_ptr<GameObject>>& objects, std::string_view name,
                          bool includeInactive) {
    for (auto& object : objects) {
        // Skipping an inactive object skips its subtree too, so ActiveSelf on the way down is
        // enough. The search is depth first: a match below the first root wins over a second root
        // of that name.
        if (!includeInactive && !object->ActiveSelf()) continue;
        if (object->Name() == name) return object.get();
        if (GameObject* found = FindIn(object->Children(), name, includeInactive)) return found;
    }
    return nullptr;
}

GameObject* World::Find(std::string_view name, bool includeInactive) const {
    // Persistent objects win over active-scene objects of the same name. ForEachObject goes the
    // other way round, so FindAll may list a different one first.
    if (GameObject* found = FindIn(_persistentScene->Roots(), name, includeInactive)) return found;
    return FindIn(_activeScene->Roots(), name, includeInactive);
}

std::vector<GameObject*> World::FindAll(std::string_view name, bool includeInactive) const {
    std::vector<GameObject*> found;
    ForEachObject([&](GameObject& object) {
        if (object.Name() == name && (includeInactive || object.ActiveInHierarchy())) found.push_back(&object);
    });
    return found;
}

static void Visit(const std::vector<std::unique_ptr<GameObject>>& objects,
                  const std::function<void(GameObject&)>& visit) {
    for (auto& object : objects) {
        visit(*object);
        Visit(object->Children(), visit);
    }
}

void World::ForEachObject(const std::function<void(GameObject&)>& visit) const {
    Visit(_activeScene->Roots(), visit);
    Visit(_persistentScene->Roots(), visit);
}

static void VisitActive(const std::vector<std::unique_ptr<GameObject>>& objects,
                        const std::function<bool(GameObject&)>& visit) {
    for (auto& object : objects) {
        // Returning false from visit leaves out the object's children but not its siblings.
        if (object->ActiveSelf() && visit(*object)) VisitActive(object->Children(), visit);
    }
}

void World::VisitActiveObjects(const std::function<bool(GameObject&)>& visit) const {
    VisitActive(_activeScene->Roots(), visit);
    VisitActive(_persistentScene->Roots(), visit);
}

int World::SceneIndex(std::string_view name) const {
    for (size_t i = 0; i < _sceneList.size(); ++i) {
        if (_sceneList[i] == name) return static_cast<int>(i);
    }
    return -1;
}

void World::LoadScene(std::string name) {
    // Only noted here; EndFrame does the load. A second request in the same frame replaces the
    // first.
    _pendingScene = std::move(name);
    _sceneRequested = true;
}

Scene& World::NewScene(std::string name) {
    auto scene = std::make_unique<Scene>(std::move(name));
    Scene& ref = *scene;
    AttachBuiltScene(std::move(scene));
    return ref;
}

void World::AttachBuiltScene(std::unique_ptr<Scene> scene) {
    // The old scene goes first: its objects are disabled and destroyed.
    if (_activeScene) {
        for (auto& root : _activeScene->_roots) Destroy(root.get());
        FlushDestroyed();
    }
    _activeScene = std::move(scene);
    _activeScene->_live = true;
    std::vector<Weak<GameObject>> roots;
    for (auto& root : _activeScene->_roots) roots.emplace_back(root.get());
    for (auto& weak : roots) {
        if (GameObject* root = weak.Get(); root && root->ActiveSelf()) ActivateTree(*root);
    }
    // Copied, so that the name outlives this scene if a listener loads another. The index is -1
    // for a scene that is not in the list.
    std::string sceneName = _activeScene->Name();
    int index = SceneIndex(sceneName);
    _sceneLoadedListeners.Invoke(sceneName, index);
}

bool World::ApplySceneLoad(const std::string& name, std::string* error) {
    SceneLoader loader(*this);
    std::string message;
    // The new scene is built in full before the old one is torn down, so after a failed load the
    // current scene stays attached.
    std::unique_ptr<Scene> scene = loader.LoadScene(name, message);
    if (!scene) {
        Log::Error("Scene '" + name + "' could not be loaded: " + message);
        if (error) *error = message;
        return false;
    }
    AttachBuiltScene(std::move(scene));
    Log::Info("Scene loaded: " + name);
    return true;
}

bool World::LoadSceneNow(const std::string& name, std::string* error) { return ApplySceneLoad(name, error); }

Rx::Subscription World::AddSceneLoadedListener(SceneLoadedListener listener) {
    return _sceneLoadedListeners.Add(std::move(listener));
}

GameObject* World::Instantiate(std::string_view templatePath, GameObject* parent) {
    SceneLoader loader(*this);
    std::string message;
    GameObject* object = loader.InstantiateTemplate(templatePath, parent, message);
    if (!object) Log::Error("Template '" + std::string(templatePath) + "' could not be instantiated: " + message);
    return object;
}

Rx::Subscription World::AddSystem(FramePhase phase, std::function<void()> system) {
    return _systems[static_cast<std::size_t>(phase)].Add(std::move(system));
}

void World::RunSystems(FramePhase phase) { _systems[static_cast<std::size_t>(phase)].Invoke(); }

void World::DeliverMessage(const NamedMessage& message) {
    GameObject* target = Find(message.target);
    if (!target) {
        Log::Warning("Message '" + message.method + "' for missing object '" + message.target + "' dropped");
        return;
    }
    if (!target->SendMessage(message.method, message.argument)) {
        Log::Warning("Object '" + message.target + "' has no receiver for message '" + message.method + "'");
    }
}

static void CollectComponents(const std::vector<std::unique_ptr<GameObject>>& objects,
                              std::vector<Component*>& out) {
    for (auto& object : objects) {
        if (!object->ActiveSelf()) continue;
        for (auto& component : object->Components()) out.push_back(component.get());
        CollectComponents(object->Children(), out);
    }
}

void World::StartAndUpdate() {
    // One list serves all three passes, so components added during the frame wait for the next
    // one. Every Start in the list runs before the first Update, and every Update before the first
    // LateUpdate.
    std::vector<Component*> components;
    components.reserve(_componentsLastFrame);
    CollectComponents(_persistentScene->Roots(), components);
    CollectComponents(_activeScene->Roots(), components);
    _componentsLastFrame = components.size();
    // Nothing is freed before the frame ends, so these pointers stay valid.
    for (Component* component : components) {
        if (component->_started || component->_destroyRequested || !component->IsActiveAndEnabled()) continue;
        component->_started = true;
        component->Start();
    }
    for (Component* component : components) {
        // A component that another's Update has just enabled is not started yet, so it is left out
        // until the next frame.
        if (component->_started && !component->_destroyRequested && component->IsActiveAndEnabled()) {
            component->Update();
        }
    }
    for (Component* component : components) {
        if (component->_started && !component->_destroyRequested && component->IsActiveAndEnabled()) {
            component->LateUpdate();
        }
    }
}

void World::EndFrame() {
    _tasks.ResumeEndOfFrameTasks();
    FlushDestroyed();
    if (_sceneRequested) {
        // Flag and name are taken before loading, so a scene requested by an Awake or a listener
        // during the load is kept for the next frame.
        _sceneRequested = false;
        std::string name = std::move(_pendingScene);
        ApplySceneLoad(name, nullptr);
    }
}

void World::Step(double unscaledDelta) {
    _inFrame = true;
    _clock.Advance(unscaledDelta);
    RunSystems(FramePhase::Input);
    _messages.Drain([this](const NamedMessage& message) { DeliverMessage(message); });
    StartAndUpdate();
    RunSystems(FramePhase::AfterUpdate);
    _tasks.ResumeFrameTasks();
    EndFrame();
    _inFrame = false;
    // Rendering follows EndFrame, so it sees a newly loaded scene awake but not yet started; its
    // Start calls come in the next Step.
    RunSystems(FramePhase::Render);
}

}  // namespace Vell::Engine
