#pragma once
// The content download manager: a component under the long-lived "Game
// Controller" object, beside its AssetSceneLoader.
//
// At start (once): the online listing is fetched ("Checking online for new
// content..."), its counts are kept in UserData (or the stored ones used when
// the host cannot be reached), the device's record "assetbundles.json" (else
// the built-in "JsonFiles/assetbundles") is read and every recorded challenge
// joins the catalogue, the audio files under the data folder's "EP*"
// folders are counted (one folder per frame), UpdateCompleted is dispatched
// and the app's content state is reported ("UPDATE_APP_STATE").
//
// StartUpdateContent: every listing entry that is new or newer than the
// record, in listing order, one transfer at a time: its package into the
// package cache (checked before use), then its dialogue audio into
// DATA/<folder>/Dialogue/, then the record is rewritten atomically and the
// challenge joins the catalogue. A failed package or file is logged and its
// address kept; after the last entry UnlockAllLevels, RestoreProgress and
// UpdateCompleted are dispatched, and one report "Content download failed"
// lists the failed addresses. The record only ever names packages that
// were fully installed, so a run stopped half-way leaves a consistent record
// and the next update completes it.
//
// CancelUpdateContent: the transfer in progress completes, its entry is
// finished (package, audio, record), the rest are skipped, and the end of
// the update runs as usual. A second StartUpdateContent while one runs is
// refused with a log line.
//
// Wiring: on Awake the manager takes App, IUserDataManager, the backend
// client and the report filer from the run's container, hands itself to the
// settings reducer and is bound there as Store::IAssetBundleDownloadManager.
// Scene fields: "_listingUrl" (overrides the settings and --content-url; for
// tests and scenes of their own).
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/download/AssetBundleData.h"
#include "content/download/AssetSceneLoader.h"
#include "engine/core/Component.h"
#include "engine/net/ContentFetcher.h"
#include "content/download/PackageSceneSource.h"
#include "store/IAssetBundleDownloadManager.h"

namespace Vell::Backend {
class IBackendClient;
class IUserReportFiler;
}
namespace Vell::Store {
class App;
}
namespace Vell::Events {
class MainMenuLoadedEvent;
}
namespace Vell::Reducers {
class SettingsReducers;
}

namespace Vell::GameControllers {

class IUserDataManager;
struct ContentDownloadHost;

class AssetBundleDownloadManager : public Engine::Component,
                                   public Store::IAssetBundleDownloadManager,
                                   public IPackageSceneSource {
public:
    static constexpr const char* RecordFileName = "assetbundles.json";
    static constexpr const char* BuiltInRecord = "JsonFiles/assetbundles";

    AssetBundleDownloadManager();
    ~AssetBundleDownloadManager() override;

    void StartUpdateContent() override;
    void CancelUpdateContent() override;
    void DeleteAssetBundleDataFromDisk() override;

    std::optional<AssetBundleData> FindAssetBundleByName(const std::string& sceneName) const;
    bool IsAssetBundleLevel(const std::string& levelId) const override {
        return FindAssetBundleByName(levelId).has_value();
    }
    // Loads the package scene through the sibling AssetSceneLoader; onDone as
    // there. A scene the record does not have: onDone(false, reason).
    void LoadChallenge(const std::string& levelId, Done onDone) override;
    void LoadChallenge(const std::string& levelId) { LoadChallenge(levelId, {}); }

    static std::vector<const AssetBundleData*> GetNewOrUpdatedAssetBundles(const std::vector<AssetBundleData>& online,
                                                                         const std::vector<AssetBundleData>& local);
    // Each parsed entry replaces the one with its scene name or is appended;
    // text that is not a listing changes nothing (warning "Couldn't
    // deserialize json: ..."); an entry that fails CheckEntry is skipped
    // with a warning. base: the listing's address, for relative addresses.
    static void ReadAssetBundleData(const std::string& data, std::vector<AssetBundleData>* list,
                                    const std::string& base = {});
    static int GetIndexOfAssetBundle(const std::vector<AssetBundleData>& list, const AssetBundleData& entry);

    bool downloadIsActive() const override { return _downloadIsActive; }
    // An update task runs (also after a cancel, until its end has run).
    bool IsUpdating() const { return _updateTask.IsRunning(); }
    bool IsStartupDone() const { return _startupDone; }
    const std::vector<AssetBundleData>& LocalRecord() const { return _currentAssetBundleData; }
    const std::vector<AssetBundleData>& OnlineListing() const { return _listOfAssetBundles; }
    int TotalNumFilesToDownload() const { return _totalNumFilesToDownload; }
    const LoadedPackage& CurrentLoadedAssetBundle() const { return _currentLoadedAssetBundle; }
    std::filesystem::path DataFolder() const;
    Engine::PackageCache& Cache() { return *_cache; }

    std::string _listingUrl;
    bool UpdateWasCancelledByUser = false;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Task FetchListing();
    Engine::Task CountContentOnDevice();
    Engine::Task RunUpdate();
    Engine::Task DownloadAudio(AssetBundleData entry);
    void EpisodeDownloaded(const AssetBundleData& entry);
    void UpdateExistingAssetBundleJson(const AssetBundleData& entry);
    void SaveAssetBundleJson();
    void SendAppStateUpdatetoGamesparks();
    void KeepScreenAwake(bool keepAwake);
    void OnMainMenuLoaded(Events::MainMenuLoadedEvent& evnt);
    // Runs a fetch and waits for its result inside a frame task.
    struct Pending {
        bool done = false;
        Engine::Net::FetchResult result;
    };

    std::vector<AssetBundleData> _currentAssetBundleData;
    Store::App* _app = nullptr;
    IUserDataManager* _userDataManager = nullptr;
    Backend::IUserReportFiler* _userReportingManager = nullptr;
    Backend::IBackendClient* _backend = nullptr;
    Reducers::SettingsReducers* _settingsReducers = nullptr;
    ContentDownloadHost* _host = nullptr;
    std::string _assetBundleManagerJsonURL;
    std::vector<AssetBundleData> _listOfAssetBundles;
    LoadedPackage _currentLoadedAssetBundle;
    int _totalNumFilesToDownload = 0;
    std::deque<std::string> undownloadedFilePaths;
    bool _downloadIsActive = false;
    bool _startupDone = false;
    Engine::TaskHandle _updateTask;

    std::unique_ptr<Engine::PackageCache> _ownedCache;
    Engine::PackageCache* _cache = nullptr;
    std::unique_ptr<Engine::Net::ContentFetcher> _fetcher;
    AssetSceneLoader* _loader = nullptr;
    Engine::Rx::Subscription _registration;  // this manager in the world's services
};

}  // namespace Vell::GameControllers
