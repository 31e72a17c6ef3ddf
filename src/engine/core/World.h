#pragma once
// The engine instance: scenes, objects, the frame loop, the game clock, frame
// tasks and the main-thread message queue.
//
// One frame (Step):
//   1. the clock advances
//   2. Input systems run (the UI layer polls the pointer and keyboard here)
//   3. main-thread messages are delivered
//   4. Start for components that have not started, then Update, then LateUpdate
//   5. frame tasks resume (start order)
//   6. EndOfFrame tasks resume; deferred destruction; a requested scene load
//   7. Render systems run
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameClock.h"
#include "engine/core/GameObject.h"
#include "engine/core/MessageQueue.h"
#include "engine/core/Scene.h"
#include "engine/core/ServiceTable.h"
#include "engine/core/TaskScheduler.h"
#include "engine/rx/ListenerList.h"

namespace Vell::Engine {

enum class FramePhase { Input, AfterUpdate, Render };

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    GameClock& Clock() { return _clock; }
    // This world's services (see ServiceTable.h); emptied when the world goes,
    // after its objects.
    ServiceTable& Services() { return _services; }
    const ServiceTable& Services() const { return _services; }
    TaskScheduler& Tasks() { return _tasks; }
    MessageQueue& Messages() { return _messages; }

    // --- objects ---
    // A new object at the top of the active scene, or under parent.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    GameObject& CreateObjectInScene(Scene& scene, std::string name, GameObject* parent);
    // Moves a top-level object of a staging scene under parent (null: top of
    // the active scene), waking it when it becomes active.
    void MoveIntoWorld(GameObject& root, GameObject* parent);
    // Deferred to the end of the frame (at once when called outside a frame
    // and no frame is running is not needed: it still waits for the frame end,
    // or for FlushDestroyed()).
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // Carries out deferred destruction now (also done at every frame's end).
    void FlushDestroyed();
    // The program's end: every object of the active scene, then of the
    // surviving one, is disabled and destroyed (OnDisable, OnDestroy) while
    // the services are still there, as a scene change would. The world
    // going without this destroys its objects without their handlers.
    void DestroyAllObjects();
    // Moves a top-level object into the scene that survives scene changes.
    void DontDestroyOnLoad(GameObject& object);
    // First object with this name in the loaded scenes (surviving objects
    // first), depth first; inactive objects only when asked for.
    GameObject* Find(std::string_view name, bool includeInactive = false) const;
    std::vector<GameObject*> FindAll(std::string_view name, bool includeInactive = false) const;
    // Every object of the loaded scenes, depth first, in draw order.
    void ForEachObject(const std::function<void(GameObject&)>& visit) const;
    // The objects active in the hierarchy (themselves and every parent
    // active), in ForEachObject's order; an inactive object's subtree is not
    // walked. visit returns whether to go on into the object's children.
    void VisitActiveObjects(const std::function<bool(GameObject&)>& visit) const;

    // --- scenes ---
    Scene& ActiveScene() { return *_activeScene; }
    Scene& PersistentScene() { return *_persistentScene; }
    void SetSceneList(std::vector<std::string> names) { _sceneList = std::move(names); }
    const std::vector<std::string>& SceneList() const { return _sceneList; }
    // Index of a scene in the app's scene list, or -1.
    int SceneIndex(std::string_view name) const;
    // Requests "Scenes/<name>" to replace the active scene at the end of this frame.
    void LoadScene(std::string name);
    // Whether a LoadScene request waits for the end of the frame.
    bool SceneLoadPending() const { return _sceneRequested; }
    // Loads now (outside a frame). On failure the current scene stays and
    // error says why (file and JSON path).
    bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
    // Makes an empty active scene with this name (for code-built scenes and tests).
    Scene& NewScene(std::string name);

    // Called after each scene load, once the new scene's objects are active;
    // disconnects when the handle ends (it may outlive the world).
    using SceneLoadedListener = std::function<void(const std::string& name, int index)>;
    Rx::Subscription AddSceneLoadedListener(SceneLoadedListener listener);

    // --- templates ---
    // Builds a copy of the template at a resource path ("Prefabs/Cell") under
    // parent (null: top of the active scene). Null on failure (logged).
    GameObject* Instantiate(std::string_view templatePath, GameObject* parent = nullptr);

    // --- frame loop ---
    void Step(double unscaledDelta);
    bool InFrame() const { return _inFrame; }
    // Runs system at its phase of every frame, after those added before it,
    // until the handle ends (it may outlive the world).
    Rx::Subscription AddSystem(FramePhase phase, std::function<void()> system);

    // Used by GameObject and the scene loader.
    void ActivateTree(GameObject& object);
    void DeactivateTree(GameObject& object);
    void AttachBuiltScene(std::unique_ptr<Scene> scene);
    void OnComponentAdded(Component& component);

private:
    void DeliverMessage(const NamedMessage& message);
    void RunSystems(FramePhase phase);
    void StartAndUpdate();
    void EndFrame();
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void CallOnDestroy(GameObject& object);
    bool ApplySceneLoad(const std::string& name, std::string* error);

    ServiceTable _services;  // first member: the last to go
    GameClock _clock;
    TaskScheduler _tasks{_clock};
    MessageQueue _messages;
    std::unique_ptr<Scene> _persistentScene;
    std::unique_ptr<Scene> _activeScene;
    std::vector<std::string> _sceneList;
    std::vector<Weak<GameObject>> _pendingObjects;
    std::vector<Weak<Component>> _pendingComponents;
    std::string _pendingScene;
    bool _sceneRequested = false;
    bool _inFrame = false;
    std::size_t _componentsLastFrame = 0;  // how many the last frame updated: room kept for the next
    Rx::ListenerList<const std::string&, int> _sceneLoadedListeners;
    std::array<Rx::ListenerList<>, 3> _systems;  // by FramePhase
};

}  // namespace Vell::Engine
