/*
 * Looks a path up in its map and loads on a miss, so later calls share one object.
 */
#include "engine/anim/AnimationCache.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"

namespace Vell::Engine {

std::shared_ptr<const AnimationClip> AnimationCache::Clip(const std::string& resourcePath) {
    // The test is for the key, not the pointer: a stored null returns without another read.
    if (auto it = _clips.find(resourcePath); it != _clips.end()) return it->second;
    return _clips[resourcePath] = AnimationClip::Load(resourcePath);
}

std::shared_ptr<const AnimatorController> AnimationCache::Controller(const std::string& resourcePath) {
    if (auto it = _controllers.find(resourcePath); it != _controllers.end()) return it->second;
    return _controllers[resourcePath] = AnimatorController::Load(resourcePath, this);
}

}  // namespace Vell::Engine
