#pragma once
// Opens the content package of a downloaded challenge and loads the
// challenge's scene from it. It sits on the same long-lived object as the
// download manager, which sets URL and Version just before each
// StartLoadingAssetBundle and lends it its fetcher.
//
// Load: the package (URL, Version) is asked of the cache (fetched only when
// that version is not there); on success it is mounted (its resources are
// found like built-in ones), kept as the package opened last, the scene
// "levelId" is asked of the world, OnAssetBundleLoaded is raised with the
// package, and onDone(true, ""); on failure the error is logged and
// onDone(false, error). onDone runs once, on the main thread, and not if the
// loader goes first.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/rx/ListenerList.h"
#include "engine/storage/PackageCache.h"

namespace Vell::Engine::Net {
class ContentFetcher;
}

namespace Vell::GameControllers {

using LoadedPackage = std::shared_ptr<Engine::PackageCache::Mount>;

class AssetSceneLoader : public Engine::Component {
public:
    using Done = std::function<void(bool ok, const std::string& error)>;

    const std::string& URL() const { return _url; }
    void SetURL(std::string url) { _url = std::move(url); }
    int Version() const { return _version; }
    void SetVersion(int version) { _version = version; }

    void StartLoadingAssetBundle(const std::string& levelId, Done onDone = {});
    Engine::Rx::Subscription AddAssetBundleLoadedListener(std::function<void(const LoadedPackage&)> listener) {
        return _onAssetBundleLoaded.Add(std::move(listener));
    }
    void SetFetcher(Engine::Net::ContentFetcher* fetcher) { _fetcher = fetcher; }

    LoadedPackage assetBundle;

private:
    std::string _url;
    int _version = 0;
    Engine::Net::ContentFetcher* _fetcher = nullptr;
    Engine::Rx::ListenerList<const LoadedPackage&> _onAssetBundleLoaded;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Vell::GameControllers
