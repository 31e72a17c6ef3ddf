#pragma once
// Where the scene manager gets scenes that come from downloaded content
// packages (the content download manager, in the world's services).
#include <functional>
#include <string>

namespace Vell::GameControllers {

class IPackageSceneSource {
public:
    using Done = std::function<void(bool ok, const std::string& error)>;
    virtual ~IPackageSceneSource() = default;
    virtual bool IsAssetBundleLevel(const std::string& levelId) const = 0;
    // Opens the scene's package and asks the world for the scene; onDone
    // once, on the main thread: ok when the scene load was asked for.
    virtual void LoadChallenge(const std::string& levelId, Done onDone) = 0;
};

}  // namespace Vell::GameControllers
