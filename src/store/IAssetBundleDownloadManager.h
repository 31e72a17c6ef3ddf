#pragma once
// What the settings reducer asks of the content download manager.
namespace Vell::Store {

class IAssetBundleDownloadManager {
public:
    virtual ~IAssetBundleDownloadManager() = default;
    virtual void StartUpdateContent() = 0;
    virtual void CancelUpdateContent() = 0;
    virtual void DeleteAssetBundleDataFromDisk() = 0;
    // Whether a content update is running (leaving the settings cancels it).
    virtual bool downloadIsActive() const = 0;
};

}  // namespace Vell::Store
