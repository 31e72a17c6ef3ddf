#pragma once
// The animation clips and controllers one world has read, by resource path.
// A world keeps one in its service table (Animator finds it there), so a
// second world reads the files again and never sees another world's copies.
// A missing or malformed resource is remembered as null: it is logged once
// per world. Main thread only.
#include <map>
#include <memory>
#include <string>

namespace Vell::Engine {

class AnimationClip;
class AnimatorController;

class AnimationCache {
public:
    std::shared_ptr<const AnimationClip> Clip(const std::string& resourcePath);
    std::shared_ptr<const AnimatorController> Controller(const std::string& resourcePath);

private:
    std::map<std::string, std::shared_ptr<const AnimationClip>> _clips;
    std::map<std::string, std::shared_ptr<const AnimatorController>> _controllers;
};

}  // namespace Vell::Engine
