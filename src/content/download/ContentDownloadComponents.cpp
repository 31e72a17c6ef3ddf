/*
 * Makes three component types known to the registry by name, with the field and methods that can
 * be reached by name.
 */
#include "content/download/ContentDownloadComponents.h"

#include "content/download/AssetBundleDownloadManager.h"
#include "content/download/AssetSceneLoader.h"
#include "content/download/ContentNotice.h"
#include "engine/core/ComponentRegistry.h"

namespace Vell::GameControllers {

void RegisterContentDownloadComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    // The strings are separate from the C++ identifiers: renaming a member leaves its registered
    // name as it was, while changing a string changes the name a lookup has to use.
    registry.Register<AssetBundleDownloadManager>("AssetBundleDownloadManager")
        .Field("_listingUrl", &AssetBundleDownloadManager::_listingUrl)
        .Method("StartUpdateContent", &AssetBundleDownloadManager::StartUpdateContent)
        .Method("CancelUpdateContent", &AssetBundleDownloadManager::CancelUpdateContent)
        .Method("DeleteAssetBundleDataFromDisk", &AssetBundleDownloadManager::DeleteAssetBundleDataFromDisk);
    // Registered without fields, since its URL, version and fetcher come from C++ through the
    // setters.
    registry.Register<AssetSceneLoader>("AssetSceneLoader");
    registry.Register<ContentNotice>("ContentNotice").Method("OKButtonCallback", &ContentNotice::OKButtonCallback);
}

}  // namespace Vell::GameControllers
