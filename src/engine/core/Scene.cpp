/*
 * Tears down and searches a scene's top-level objects here, where GameObject is a complete type.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace Vell::Engine {

Scene::~Scene() { _roots.clear(); }

GameObject* Scene::FindRoot(const std::string& name) const {
    for (auto& root : _roots) {
        if (root->Name() == name) return root.get();
    }
    return nullptr;
}

}  // namespace Vell::Engine
