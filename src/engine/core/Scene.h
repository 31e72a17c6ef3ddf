#pragma once
// A loaded scene: a name and its top-level objects. The world holds the
// active scene and the scene of objects that survive scene changes.
#include <memory>
#include <string>
#include <vector>

namespace Vell::Engine {

class GameObject;

class Scene {
public:
    explicit Scene(std::string name) : _name(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    // Live scenes run their objects; a scene being built is not live yet.
    bool IsLive() const { return _live; }
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return _roots; }
    GameObject* FindRoot(const std::string& name) const;

private:
    friend class World;
    friend class GameObject;
    std::string _name;
    bool _live = false;
    std::vector<std::unique_ptr<GameObject>> _roots;
};

}  // namespace Vell::Engine
