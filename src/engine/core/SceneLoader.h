#pragma once
// Builds scenes and templates from their JSON files.
//
// Scene file "Scenes/<Name>.json":
//   {"objects": [OBJECT, ...]}
// Template file "Prefabs/<Name>.json": {"objects": [OBJECT]} (one root).
// OBJECT:
//   {"name": "Panel", "active": true,
//    "rect": {"anchorMin": [0,0], "anchorMax": [1,1], "pivot": [0.5,0.5],
//             "position": [0,0], "size": [0,0], "scale": [1,1], "rotation": 0},
//    "components": [{"type": "Image", "enabled": true, <fields>}],
//    "children": [OBJECT, ...]}
// or a template instance:
//   {"template": "Prefabs/Cell", "name": "Cell1", "active": ..., "rect": {...partial...},
//    "overrides": [{"path": "Label", "component": "Text", "fields": {...}}],
//    "children": [OBJECT, ...]}
// References are paths from the document's top ("Canvas/Panel/OK"); inside a
// template they are paths from the template's own top. They are resolved
// after the whole document is built. Errors name the file and the JSON path.
#include <memory>
#include <string>
#include <string_view>

#include "engine/json/Json.h"

namespace Vell::Engine {

class GameObject;
class Scene;
class World;

class SceneLoader {
public:
    explicit SceneLoader(World& world) : _world(world) {}

    // Reads "Scenes/<name>". Null with error set on failure.
    std::unique_ptr<Scene> LoadScene(const std::string& name, std::string& error);
    // fileLabel names the source in error messages.
    std::unique_ptr<Scene> BuildScene(const std::string& name, const Json& document, const std::string& fileLabel,
                                      std::string& error);
    // A copy of a template under parent (null: top of the active scene), awake when active.
    GameObject* InstantiateTemplate(std::string_view templatePath, GameObject* parent, std::string& error);

private:
    World& _world;
};

}  // namespace Vell::Engine
