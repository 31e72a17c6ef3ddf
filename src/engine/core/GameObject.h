#pragma once
// A named object in a scene tree: active flag, rect transform, components and
// children. Objects are owned by their parent (or their scene) and created
// through World or CreateChild; destruction is deferred to the end of the frame.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"

namespace Vell::Engine {

class Scene;
class World;

class GameObject : public Object {
public:
    GameObject(World& world, Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    // "Parent/Child/This" from the scene's top.
    std::string Path() const;

    World& GetWorld() const { return *_world; }
    Scene& GetScene() const { return *_scene; }

    // Null for a top-level object of its scene.
    GameObject* Parent() const { return _parent; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return _children; }
    size_t ChildCount() const { return _children.size(); }
    GameObject* Child(size_t index) const { return index < _children.size() ? _children[index].get() : nullptr; }
    // A descendant by relative path ("Viewport/Content"); empty path is this object.
    GameObject* FindChild(std::string_view path) const;
    GameObject& CreateChild(std::string name);
    // Moves this object under newParent (null: top level of its scene), last among its siblings.
    void SetParent(GameObject* newParent);
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsLastSibling();

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    // Sets the flag without lifecycle calls: for objects still being built.
    void SetActiveSelfUnnotified(bool active) { _activeSelf = active; }

    RectTransform& Rect() { return _rect; }
    const RectTransform& Rect() const { return _rect; }

    bool IsDestroyRequested() const { return _destroyRequested; }

    // --- components ---
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        AddComponent(std::move(component));
        return ref;
    }
    Component& AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (auto& component : _components) {
            if (component->_destroyRequested) continue;
            if (auto* typed = CastComponent<T>(component.get())) return typed;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        ForEachComponent<T>([&](T& typed) {
            found.push_back(&typed);
            return true;
        });
        return found;
    }
    // Calls visit(T&) for each live component of type T in order, without
    // allocating, until visit returns false. visit must not add or remove
    // components of this object.
    template <class T, class Visit>
    void ForEachComponent(Visit&& visit) const {
        for (auto& component : _components) {
            if (component->_destroyRequested) continue;
            if (auto* typed = CastComponent<T>(component.get())) {
                if (!visit(*typed)) return;
            }
        }
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (auto& child : _children) {
            if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* object = this; object; object = object->_parent) {
            if (T* found = object->GetComponent<T>()) return found;
        }
        return nullptr;
    }
    // The component whose registered type name is typeName.
    Component* GetComponentByTypeName(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // Calls the named message handler on every component that registered it.
    // Returns whether any component handled it.
    bool SendMessage(const std::string& method, const std::string& argument = {});

private:
    friend class World;
    friend class Scene;

    // dynamic_cast, with a shortcut when the component is exactly a T: equal
    // type name addresses mean the same type (type_info's own first test).
    template <class T>
    static T* CastComponent(Component* component) {
        if constexpr (requires { static_cast<T*>(component); }) {
            if (typeid(*component).name() == typeid(T).name()) return static_cast<T*>(component);
        }
        return dynamic_cast<T*>(component);
    }

    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        ForEachComponent<T>([&](T& own) {
            found.push_back(&own);
            return true;
        });
        for (auto& child : _children) child->CollectInChildren(found, includeInactive);
    }
    std::unique_ptr<GameObject> DetachFromParent();

    World* _world;
    Scene* _scene;
    std::string _name;
    GameObject* _parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    RectTransform _rect;
    bool _activeSelf = true;
    bool _destroyRequested = false;
};

}  // namespace Vell::Engine
