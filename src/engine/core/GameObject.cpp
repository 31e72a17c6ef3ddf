/*
 * Implements the object tree: ownership, paths, reparenting, sibling order, activation and
 * component lookup. An object is owned by its parent's child list or, as a root, by its scene's
 * root list, and _parent and _scene must agree with the list that holds it. Operations that can
 * change the active state compare ActiveInHierarchy before and after, and call the World only when
 * it flipped.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace Vell::Engine {

GameObject::GameObject(World& world, Scene& scene, std::string name)
    : _world(&world), _scene(&scene), _name(std::move(name)) {}

GameObject::~GameObject() {
    // Children first, then components, mirroring creation.
    _children.clear();
    _components.clear();
}

// Walks up and puts each ancestor's name in front: "OK" below "Panel" below "Canvas" gives
// "Canvas/Panel/OK".
std::string GameObject::Path() const {
    std::string path = _name;
    for (const GameObject* parent = _parent; parent; parent = parent->_parent) path = parent->_name + "/" + path;
    return path;
}

// Follows the path one segment at a time, relative to this object, whose own name is not part of
// it. An empty path returns the object itself, and among siblings of the same name the first wins.
GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& child : current->_children) {
            if (child->_name == segment) {
                next = child.get();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(current);
}

GameObject& GameObject::CreateChild(std::string name) { return _world->CreateObject(std::move(name), this); }

// Hands ownership to the caller, and dropping the result destroys the object. _parent and _scene
// keep their old values, so the caller must update them. Returns null when the object is not in
// the expected list.
std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    auto& siblings = _parent ? _parent->_children : _scene->_roots;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
    if (it == siblings.end()) return nullptr;
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    return self;
}

// A free function cannot reach the private _scene, so the member function passes in a lambda that
// can.
static void SetSceneRecursive(GameObject& object, Scene& scene, void (*assign)(GameObject&, Scene&)) {
    assign(object, scene);
    for (auto& child : object.Children()) SetSceneRecursive(*child, scene, assign);
}

void GameObject::SetParent(GameObject* newParent) {
    // Setting the same parent again only moves the object to the end of its siblings.
    if (newParent == _parent) {
        SetAsLastSibling();
        return;
    }
    // Starts at newParent itself, so an object cannot become its own parent either. This has to
    // come before detaching, while the tree is still untouched.
    for (GameObject* p = newParent; p; p = p->_parent) {
        if (p == this) return;  // would make a cycle
    }
    // Must be read before the move, because the answer depends on the old parent and scene.
    bool wasActive = ActiveInHierarchy();
    std::unique_ptr<GameObject> self = DetachFromParent();
    if (!self) return;
    _parent = newParent;
    // With a null parent the object becomes a root of the scene it is already in.
    Scene& scene = newParent ? *newParent->_scene : *_scene;
    if (&scene != _scene) {
        SetSceneRecursive(*this, scene, [](GameObject& o, Scene& s) { o._scene = &s; });
    }
    if (newParent) {
        newParent->_children.push_back(std::move(self));
    } else {
        _scene->_roots.push_back(std::move(self));
    }
    // Moving between two active parents reports nothing; moving from an active to an inactive one
    // deactivates the whole subtree.
    bool nowActive = ActiveInHierarchy();
    if (!wasActive && nowActive) _world->ActivateTree(*this);
    if (wasActive && !nowActive) _world->DeactivateTree(*this);
}

size_t GameObject::SiblingIndex() const {
    auto& siblings = _parent ? _parent->_children : _scene->_roots;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return i;
    }
    return 0;
}

void GameObject::SetSiblingIndex(size_t index) {
    auto& siblings = _parent ? _parent->_children : _scene->_roots;
    size_t current = SiblingIndex();
    // Past-the-end positions mean "last". The index counts in the finished order: moving A to 1 in
    // [A, B, C] first leaves [B, C], then gives [B, A, C].
    if (index >= siblings.size()) index = siblings.size() - 1;
    if (index == current) return;
    // Ownership is taken out first, so the erase removes an empty slot and does not destroy the
    // object.
    std::unique_ptr<GameObject> self = std::move(siblings[current]);
    siblings.erase(siblings.begin() + static_cast<long>(current));
    siblings.insert(siblings.begin() + static_cast<long>(index), std::move(self));
}

void GameObject::SetAsLastSibling() {
    auto& siblings = _parent ? _parent->_children : _scene->_roots;
    SetSiblingIndex(siblings.size() - 1);
}

// Needs the object's own flag, the flag of each ancestor and a live scene.
bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* object = this; object; object = object->_parent) {
        if (!object->_activeSelf) return false;
    }
    return _scene->IsLive();
}

// Under an inactive parent only the flag changes; the World hears nothing until the hierarchy
// state flips.
void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    bool was = ActiveInHierarchy();
    _activeSelf = active;
    bool now = ActiveInHierarchy();
    if (!was && now) _world->ActivateTree(*this);
    if (was && !now) _world->DeactivateTree(*this);
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component& ref = *component;
    ref._gameObject = this;
    // typeid on the reference gives the concrete class. An unregistered class leaves the type info
    // null, and lookups by name then skip the component.
    if (!ref._typeInfo) ref._typeInfo = ComponentRegistry::Instance().FindByType(typeid(ref));
    _components.push_back(std::move(component));
    // Called last, so the World sees a component that already has its owner and its place in the
    // list.
    _world->OnComponentAdded(ref);
    return ref;
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
    for (auto& component : _components) {
        // Components waiting for destruction no longer count, so a later match can take their
        // place.
        if (component->_destroyRequested) continue;
        const ComponentTypeInfo* info = component->_typeInfo;
        if (info && info->Matches(typeName)) return component.get();
    }
    return nullptr;
}

bool GameObject::SendMessage(const std::string& method, const std::string& argument) {
    bool handled = false;
    // Iterates over a copy, because a receiver may add components and so reallocate the list.
    std::vector<Component*> snapshot;
    for (auto& component : _components) snapshot.push_back(component.get());
    // The |= does not short-circuit, so later components still get the message after one has
    // handled it.
    for (Component* component : snapshot) handled |= component->ReceiveMessage(method, argument);
    return handled;
}

}  // namespace Vell::Engine
