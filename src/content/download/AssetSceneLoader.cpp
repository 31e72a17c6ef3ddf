/*
 * Runs the whole load inside one fetch callback: the package is requested with the URL and version
 * held at that moment, and the mount, the scene request, the listeners and onDone follow in that
 * order.
 */
#include "content/download/AssetSceneLoader.h"

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/net/ContentFetcher.h"

namespace Vell::GameControllers {

void AssetSceneLoader::StartLoadingAssetBundle(const std::string& levelId, Done onDone) {
    if (!_fetcher) {
        const std::string error = "AssetSceneLoader: no content fetcher";
        Engine::Log::Error(error);
        if (onDone) onDone(false, error);
        return;
    }
    // The callback keeps a raw pointer to the loader, so it first tests this weak reference, which
    // expires with the loader's _alive, before touching a member.
    std::weak_ptr<bool> alive = _alive;
    _fetcher->FetchPackage(_url, _version, [this, alive, levelId, onDone](const Engine::Net::FetchResult& result) {
        if (alive.expired()) return;
        if (!result.Ok) {
            Engine::Log::Error(result.Error);
            if (onDone) onDone(false, result.Error);
            return;
        }
        assetBundle = std::make_shared<Engine::PackageCache::Mount>(_fetcher->Cache().MountPackage(result.Folder));
        GetWorld().LoadScene(levelId);
        _onAssetBundleLoaded.Invoke(assetBundle);
        if (onDone) onDone(true, {});
    });
}

}  // namespace Vell::GameControllers
