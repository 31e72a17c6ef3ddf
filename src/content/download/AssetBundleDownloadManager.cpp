/*
 * Brings downloadable challenges onto the device and into the store's catalogue. Two vectors carry
 * the data: _listOfAssetBundles holds what the host offers, _currentAssetBundleData what the
 * device has, and an update is the difference between them, matched by scene name and version. The
 * long jobs are coroutines that start a fetch and then yield a frame at a time until its callback
 * sets Pending::done, while Update drives the fetcher. Awake must choose the cache before it
 * builds the fetcher; Start then runs the listing and counting steps, and an update waits until
 * both are through. Store, backend and report filer are optional and tested before use.
 */
#include "content/download/AssetBundleDownloadManager.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "backend/BackendTypes.h"
#include "backend/IBackendClient.h"
#include "backend/IUserReportFiler.h"
#include "content/download/ContentDownloadHost.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/Resources.h"
#include "engine/storage/StoredFile.h"
#include "persistence/AppSettings.h"
#include "persistence/IUserDataManager.h"
#include "services/events/EventController.h"
#include "services/events/SceneEvents.h"
#include "store/App.h"
#include "store/actions/ChallengeActions.h"
#include "store/reducers/Reducers.h"
#include "store/thunks/SettingsActionCreators.h"

namespace Vell::GameControllers {

using Engine::Log;

AssetBundleDownloadManager::AssetBundleDownloadManager() = default;
AssetBundleDownloadManager::~AssetBundleDownloadManager() = default;

std::filesystem::path AssetBundleDownloadManager::DataFolder() const { return Engine::DataFolder::Path(); }

// Collects the collaborators the other methods rely on. Without a container in the world's
// services the pointers taken from it stay null: Start then throws for the missing user data
// manager.
void AssetBundleDownloadManager::Awake() {
    Engine::ServiceTable& services = GetWorld().Services();
    // An already registered scene source keeps its place. The scoped handle is stored in a member
    // because the registration is tied to that handle.
    if (!services.TryGet<IPackageSceneSource>()) _registration = services.SetScoped<IPackageSceneSource>(*this);
    _host = services.TryGet<ContentDownloadHost>();
    // _cache is a plain pointer in both cases. _ownedCache is filled only when the host brings no
    // cache, and it is declared before _fetcher in the class, so the fetcher built on it is
    // destroyed first.
    if (_host && _host->Cache) {
        _cache = _host->Cache;
    } else {
        _ownedCache = std::make_unique<Engine::PackageCache>();
        _cache = _ownedCache.get();
    }
    _fetcher = std::make_unique<Engine::Net::ContentFetcher>(*_cache);
    _loader = Owner().GetComponent<AssetSceneLoader>();
    if (!_loader) _loader = &Owner().AddComponent<AssetSceneLoader>();
    _loader->SetFetcher(_fetcher.get());
    // Remembers the package last reported as loaded, so that OnMainMenuLoaded can tell it from one
    // the loader has taken since.
    Disposables().Add(_loader->AddAssetBundleLoadedListener(
        [this](const LoadedPackage& package) { _currentLoadedAssetBundle = package; }));

    if (auto* container = services.TryGet<Engine::Di::Container>()) {
        _app = container->TryResolve<Store::App>();
        _userDataManager = container->TryResolve<IUserDataManager>();
        _userReportingManager = container->TryResolve<Backend::IUserReportFiler>();
        _backend = container->TryResolve<Backend::IBackendClient>();
        // A download manager given at start-up keeps the settings actions; otherwise this one takes them.
        _settingsReducers = container->TryResolve<Reducers::SettingsReducers>();
        // A null _settingsReducers from here on means that this manager did not take the role, and
        // OnDestroy then leaves the other manager's registration alone.
        if (_settingsReducers && _settingsReducers->DownloadManager()) _settingsReducers = nullptr;
        if (_settingsReducers) _settingsReducers->SetDownloadManager(this);
        if (!container->TryResolve<Store::IAssetBundleDownloadManager>())
            container->Bind<Store::IAssetBundleDownloadManager>().FromInstance(*this);
        // The first address that is not empty wins: the scene field, then the host's, then the
        // settings' one. With none of them _listingUrl stays empty and FetchListing still runs
        // with that.
        if (_listingUrl.empty()) {
            if (_host && !_host->ListingUrl.empty()) {
                _listingUrl = _host->ListingUrl;
            } else if (const AppSettings* settings = container->TryResolve<AppSettings>()) {
                _listingUrl = settings->ContentListingUrl;
            }
        }
    }
}

// Gives back what may outlast this component: the screen lock of a running download, its place in
// the settings reducers, and the handles to the loaded package.
void AssetBundleDownloadManager::OnDestroy() {
    if (_downloadIsActive) KeepScreenAwake(false);
    if (auto* container = GetWorld().Services().TryGet<Engine::Di::Container>()) {
        // The reducers are resolved again and compared first, so the stored pointer is followed
        // only while the container still holds that same object. The last test keeps a manager
        // that has since taken over in place.
        if (container->TryResolve<Reducers::SettingsReducers>() == _settingsReducers && _settingsReducers &&
            _settingsReducers->DownloadManager() == this)
            _settingsReducers->SetDownloadManager(nullptr);
    }
    _currentLoadedAssetBundle.reset();
    if (_loader) _loader->assetBundle.reset();
}

// Both parts of the start-up share one task because the second needs the total worked out by the
// first. A missing IUserDataManager stops the start with a logic_error before that task is
// created.
void AssetBundleDownloadManager::Start() {
    if (auto* bus = Events::EventController::Instance(GetWorld())) {
        Disposables().Add(bus->SubscribeScoped(this, &AssetBundleDownloadManager::OnMainMenuLoaded));
    }
    if (!_userDataManager) throw std::logic_error("No UserDataManager specified");
    // The lambda takes self as a parameter and captures nothing: coroutine parameters are copied
    // into the coroutine frame, while captures would live in the temporary lambda object, which is
    // gone once this statement ends.
    StartTask(
        [](AssetBundleDownloadManager* self) -> Engine::Task {
            co_await self->FetchListing();
            co_await self->CountContentOnDevice();
            // Opens the gate RunUpdate waits at. Set any earlier, an update could compare the
            // listing with a record that is not read yet and fetch everything again.
            self->_startupDone = true;
        }(this),
        "ContentStartup");
}

// If the loader holds another package than the one last reported to this manager, that package
// stays with the loader and only the manager's own handle is dropped.
void AssetBundleDownloadManager::OnMainMenuLoaded(Events::MainMenuLoadedEvent&) {
    // The package of the challenge just played goes with what was loaded from it.
    if (_loader && _loader->assetBundle == _currentLoadedAssetBundle) _loader->assetBundle.reset();
    _currentLoadedAssetBundle.reset();
}

// Must keep running while a task waits for a fetch, since the waiting loops themselves only yield
// frames. The blocking wait is used only when the host sets a positive time and transfers are
// outstanding.
void AssetBundleDownloadManager::Update() {
    if (!_fetcher) return;
    if (_host && _host->HeadlessTransferWaitMs > 0 && _fetcher->Outstanding() > 0)
        _fetcher->WaitForAllFinished(_host->HeadlessTransferWaitMs);
    _fetcher->DeliverCompleted();
}

// Fills _listOfAssetBundles and works out _totalNumFilesToDownload, the total sent along with
// every later progress action.
Engine::Task AssetBundleDownloadManager::FetchListing() {
    _assetBundleManagerJsonURL = _listingUrl;
    Log::Info("Checking online for new content...");
    Log::Info("_assetBundleManagerJsonURL: " + _assetBundleManagerJsonURL);
    // Shared between the coroutine and the callback, so a result that arrives after the task is
    // gone still has somewhere valid to be written. The package and audio fetches use the same
    // pattern.
    auto pending = std::make_shared<Pending>();
    _fetcher->FetchText(_assetBundleManagerJsonURL, [pending](const Engine::Net::FetchResult& result) {
        pending->result = result;
        pending->done = true;
    });
    while (!pending->done) co_await Engine::NextFrame{};
    // The list is emptied before the text is read, so with empty or unreadable text it stays empty
    // and an update has no entries to go through. The stored counts below affect only the total.
    _listOfAssetBundles.clear();
    ReadAssetBundleData(pending->result.Text, &_listOfAssetBundles, _assetBundleManagerJsonURL);
    if (!_app || !_app->Store()) co_return;
    auto& userData = _app->Store()->MutableStateForDirectWrite().UserData;
    if (!pending->result.Ok) {
        Log::Warning("Could not get online assetbundle info. Error: " + pending->result.Error);
        Log::Info("Use last stored NumAssetBundlesOnline: " + std::to_string(userData.NumAssetBundlesOnline));
        Log::Info("Use last stored NumAudioFilesOnline: " + std::to_string(userData.NumAudioFilesOnline));
    } else {
        // Counts the list after ReadAssetBundleData has dropped rejected entries and merged
        // repeated scene names, so the number agrees with what RunUpdate walks through.
        userData.NumAssetBundlesOnline = static_cast<std::int32_t>(_listOfAssetBundles.size());
        userData.NumAudioFilesOnline = GetTotalNumAudioFilesOnline(_listOfAssetBundles);
        Log::Info("Total assetbundles available online: " + std::to_string(userData.NumAssetBundlesOnline));
        Log::Info("Total audio files available online: " + std::to_string(userData.NumAudioFilesOnline));
    }
    // Packages and audio files count alike, one unit each. For example, 3 entries with 10 audio
    // files at 2 levels each give 3 + 60 = 63.
    _totalNumFilesToDownload = userData.NumAssetBundlesOnline + userData.NumAudioFilesOnline;
    Log::Info("totalNumFilesToDownload: " + std::to_string(_totalNumFilesToDownload));
}

// Rebuilds the picture of the installed content by replaying it as the same actions a download
// dispatches: one for each recorded challenge and one for each audio file found.
Engine::Task AssetBundleDownloadManager::CountContentOnDevice() {
    const auto record = DataFolder() / RecordFileName;
    std::error_code ec;
    std::string text;
    // The built-in record is used only when no record file exists. A file that exists but cannot
    // be read leaves the text empty, and the device then counts as having no recorded challenges.
    if (std::filesystem::exists(record, ec)) {
        auto read = Engine::ReadWholeFile(record);
        if (read.text) text = *read.text;
        else Log::Warning("Could not read " + record.string() + ": " + read.error);
    } else if (auto builtIn = Engine::Resources::ReadText(BuiltInRecord)) {
        text = *builtIn;
    }
    _currentAssetBundleData.clear();
    ReadAssetBundleData(text, &_currentAssetBundleData);
    for (const auto& entry : _currentAssetBundleData) EpisodeDownloaded(entry);

    std::vector<std::filesystem::path> folders;
    // With the error_code form, a data folder that cannot be opened gives an end iterator and the
    // loop body never runs. The rfind test at position 0 means "starts with", so "EP3_A" passes
    // while "MyEP3" and "ep3" do not.
    for (const auto& item : std::filesystem::directory_iterator(DataFolder(), ec)) {
        if (item.is_directory(ec) && !item.is_symlink(ec) && item.path().filename().string().rfind("EP", 0) == 0)
            folders.push_back(item.path());
    }
    // Directory iteration has no specified order; sorting makes the counting order the same on
    // each start.
    std::sort(folders.begin(), folders.end());
    for (const auto& folder : folders) {
        co_await Engine::NextFrame{};
        int files = 0;
        // increment(ec) takes the place of ++ because it reports an error through ec instead of
        // throwing; the loop then ends for this folder with the files counted so far.
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec) && it->path().extension() == ".m4a") ++files;
        }
        for (int i = 0; i < files; ++i) {
            if (_app) _app->Dispatch(Actions::AudioFileDownloadedAction(_totalNumFilesToDownload));
        }
    }
    if (_app) _app->Dispatch(Actions::SettingsActionCreators::UpdateCompleted());
    SendAppStateUpdatetoGamesparks();
}

// Runs after the counting actions because it reads the on-disk number from the store. The target
// level is written to the state even without a backend; only the event needs one.
void AssetBundleDownloadManager::SendAppStateUpdatetoGamesparks() {
    if (!_app || !_app->Store()) return;
    auto& state = _app->Store()->MutableStateForDirectWrite();
    Log::Info("After initial load, numAssetBundlesOnDisk: " +
              std::to_string(state.ContentUpdateStatus.NumAssetBundlesOnDisk));
    // The level this build sets: the settings' "builtTargetLevel" (730 unless
    // they say 500; AppSettings turns any other value into 730).
    int builtLevel = 730;
    if (auto* container = GetWorld().Services().TryGet<Engine::Di::Container>()) {
        if (const AppSettings* settings = container->TryResolve<AppSettings>(); settings && settings->BuiltTargetLevel == 500)
            builtLevel = 500;
    }
    state.UserData.TargetTOEICLevel =
        builtLevel == 500 ? DataContainers::TargetTOEICLevel::TOEIC_500 : DataContainers::TargetTOEICLevel::TOEIC_730;
    Log::Info("Built " + std::to_string(builtLevel));
    std::int32_t lastCompleted = 0;
    // Keeps the last match in iteration order, so it is the highest id only as long as the
    // challenges iterate in ascending order. With progress 1.0, 1.0 and 0.5 for ids 1, 2 and 3 the
    // result is 2; with none completed it is 0.
    for (const auto& [id, challenge] : state.Challenges) {
        if (const float* progress = state.UserData.LevelProgress.Find(id); progress && *progress == 1.0f)
            lastCompleted = id;
    }
    Log::Info("Send state to GS. lastChallengeCompletedID: " + std::to_string(lastCompleted));
    if (!_backend) return;
    Backend::LogEventRequest request(Backend::EventKeys::UpdateAppState, true);
    request.SetEventAttribute("HIGHEST_CHALL_COMP", lastCompleted)
        .SetEventAttribute("TOEIC_LEVEL", builtLevel)
        .SetEventAttribute("NUM_ASSETS_ON_DISK", state.ContentUpdateStatus.NumAssetBundlesOnDisk);
    // The callback captures nothing, so a reply may arrive after this manager has been destroyed.
    _backend->LogEvent(request, [](const Backend::LogEventReply& reply) {
        if (reply.HasErrors) Log::Error("ERROR: LogEventRequest_UPDATE_APP_STATE: " + reply.JSONString);
    });
}

void AssetBundleDownloadManager::EpisodeDownloaded(const AssetBundleData& entry) {
    if (!_app) return;
    DataContainers::Challenge challenge(entry.ChallengeId, entry.ChallengeName, entry.EpisodeName, entry.SceneName,
                                        entry.DifficultyLevelsCount);
    _app->Dispatch(Actions::ChallengeDownloadedAction(std::move(challenge), _totalNumFilesToDownload));
}

// Returns a copy, which stays valid when an update later replaces entries or makes the vector
// grow.
std::optional<AssetBundleData> AssetBundleDownloadManager::FindAssetBundleByName(const std::string& sceneName) const {
    for (const auto& entry : _currentAssetBundleData) {
        if (entry.SceneName == sceneName) return entry;
    }
    return std::nullopt;
}

// Looks only at the device's record, so a scene that is merely listed online is refused, with
// onDone called before this method returns. Address and version must be set before loading starts;
// they are the same pair RunUpdate gave to FetchPackage.
void AssetBundleDownloadManager::LoadChallenge(const std::string& levelId, Done onDone) {
    auto entry = FindAssetBundleByName(levelId);
    if (!entry || !_loader) {
        if (onDone) onDone(false, "no downloaded package holds " + levelId);
        return;
    }
    _loader->SetURL(entry->URL);
    _loader->SetVersion(entry->Version);
    _loader->StartLoadingAssetBundle(levelId, std::move(onDone));
}

// The scene name alone decides a match, so an entry is found even when its version or address has
// changed. Callers must test for -1 before they use the index.
int AssetBundleDownloadManager::GetIndexOfAssetBundle(const std::vector<AssetBundleData>& list,
                                                      const AssetBundleData& entry) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].SceneName == entry.SceneName) return static_cast<int>(i);
    }
    return -1;
}

void AssetBundleDownloadManager::ReadAssetBundleData(const std::string& data, std::vector<AssetBundleData>* list,
                                                     const std::string& base) {
    if (!list) throw std::invalid_argument("list");
    if (data.empty()) return;
    std::string error;
    auto parsed = ParseListing(data, error, base);
    if (!parsed) {
        Log::Warning("Couldn't deserialize json: '" + error + "'\n" + data);
        return;
    }
    // Starts from the files already in the list, so the limit holds for the whole list and not
    // just for this text. The sum is kept in 64 bits.
    std::int64_t audioFiles = GetTotalNumAudioFilesOnline(*list);
    for (auto& entry : *parsed) {
        if (const std::string reason = CheckEntry(entry); !reason.empty()) {
            Log::Warning("Content entry '" + entry.SceneName + "' skipped: " + reason);
            continue;
        }
        const std::int64_t entryFiles = GetTotalNumAudioFilesOnline({entry});
        // A total of exactly the limit is allowed. With 999,990 files so far, an entry of 5 files
        // at 4 levels would reach 1,000,010 and is skipped, while a later one with 10 files still
        // fits.
        if (audioFiles + entryFiles > MaxAudioFilesPerListing) {
            Log::Warning("Content entry '" + entry.SceneName + "' skipped: the listing names more than " +
                         std::to_string(MaxAudioFilesPerListing) + " audio files");
            continue;
        }
        audioFiles += entryFiles;
        const int index = GetIndexOfAssetBundle(*list, entry);
        // A replacement keeps its position in the list, and when one text names a scene twice the
        // later entry wins.
        if (index >= 0) (*list)[static_cast<std::size_t>(index)] = std::move(entry);
        else list->push_back(std::move(entry));
    }
}

// The pointers lead into the online vector and are valid only while it lives and is not changed.
// Version 3 against a local 2 is returned, 3 against 3 is not. RunUpdate applies the same rule
// inline.
std::vector<const AssetBundleData*> AssetBundleDownloadManager::GetNewOrUpdatedAssetBundles(
    const std::vector<AssetBundleData>& online, const std::vector<AssetBundleData>& local) {
    std::vector<const AssetBundleData*> result;
    for (const auto& entry : online) {
        const int index = GetIndexOfAssetBundle(local, entry);
        if (index < 0 || local[static_cast<std::size_t>(index)].Version < entry.Version) result.push_back(&entry);
    }
    return result;
}

void AssetBundleDownloadManager::StartUpdateContent() {
    // Asks the task and not _downloadIsActive, because a cancel clears that flag while the task is
    // still finishing its entry; a second run would then share its lists.
    if (IsUpdating()) {
        Log::Warning("StartAssetBundleUpdate: an update is already running");
        return;
    }
    Log::Info("StartAssetBundleUpdate...");
    KeepScreenAwake(true);
    _downloadIsActive = true;
    _updateTask = StartTask(RunUpdate(), "UpdateContent");
}

// Works through the listing and always reaches the closing actions below the loop, since failures
// and a cancel skip entries with continue instead of leaving the method.
Engine::Task AssetBundleDownloadManager::RunUpdate() {
    undownloadedFilePaths.clear();
    // Started from a reducer: nothing is dispatched before the next frame.
    // Until the start-up count is done the record is not known yet.
    do {
        co_await Engine::NextFrame{};
    } while (!_startupDone);
    for (std::size_t i = 0; i < _listOfAssetBundles.size(); ++i) {
        // A copy, because the body is suspended over many frames and a reference would depend on
        // the vector staying untouched all that time.
        const AssetBundleData entry = _listOfAssetBundles[i];
        const int local = GetIndexOfAssetBundle(_currentAssetBundleData, entry);
        if (local >= 0 && _currentAssetBundleData[static_cast<std::size_t>(local)].Version >= entry.Version) continue;
        Log::Info("Got new assetbundle for [" + entry.SceneName + "], Version: " + std::to_string(entry.Version));
        if (UpdateWasCancelledByUser) continue;
        Log::Info("assetbundle URL: " + entry.URL);
        auto pending = std::make_shared<Pending>();
        _fetcher->FetchPackage(entry.URL, entry.Version, [pending](const Engine::Net::FetchResult& result) {
            pending->result = result;
            pending->done = true;
        });
        while (!pending->done) co_await Engine::NextFrame{};
        if (!pending->result.Ok) {
            Log::Error(pending->result.Error);
            // The record is not touched for this entry, so its version still counts as missing or
            // old and the next update tries the package again.
            undownloadedFilePaths.push_back(entry.URL);
            Log::Info("Couldn't download bundle '" + entry.SceneName + "'");
            continue;
        }
        // Only the cached package is needed now; it is opened again when played.
        if (entry.AudioFilesCount > 0) co_await DownloadAudio(entry);
        // Comes after the audio step: if the run ends before this line, the record still shows the
        // old state and the next update repeats the whole entry.
        UpdateExistingAssetBundleJson(entry);
        EpisodeDownloaded(entry);
    }
    if (_app) {
        _app->Dispatch(Actions::SettingsActionCreators::UnlockAllLevels());
        _app->Dispatch(Actions::SettingsActionCreators::RestoreProgress());
        _app->Dispatch(Actions::SettingsActionCreators::UpdateCompleted());
    }
    UpdateWasCancelledByUser = false;
    _downloadIsActive = false;
    KeepScreenAwake(false);
    Log::Info("Update complete. undownloadedFiles count: " + std::to_string(undownloadedFilePaths.size()));
    // Failures are gathered over the whole run so that at most one report is filed, with the count
    // on the first line and one address on each line after it.
    if (!undownloadedFilePaths.empty()) {
        std::string description = "undownloadedFilesCount: " + std::to_string(undownloadedFilePaths.size()) + " ";
        for (const auto& address : undownloadedFilePaths) description += "\n" + address;
        if (_userReportingManager) _userReportingManager->CreateUserReport("Content download failed", description);
        else Log::Warning("Content download failed: " + description);
    }
}

// Takes the entry by value so that the coroutine frame owns it across the waits. CheckEntry has
// already limited the folder name to a single name starting with "EP", which matters because that
// folder is deleted next.
Engine::Task AssetBundleDownloadManager::DownloadAudio(AssetBundleData entry) {
    const auto folder = DataFolder() / LocalFolderName(entry.BaseDownloadURL);
    std::error_code ec;
    // The folder is emptied first so that no audio of an earlier version is left behind, for
    // instance when the new version has fewer files.
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder / "Dialogue", ec);
    // Only warns. With either count at 0 there are no names to go through, so the folder is left
    // without audio files.
    if (entry.AudioFilesCount == 0 || entry.DifficultyLevelsCount == 0)
        Log::Warning("WARNING! AudioFilesCount or DifficultyLevelsCount is 0, files not downloaded. Check JSON file.");
    std::string base = entry.BaseDownloadURL;
    if (!base.empty() && base.back() != '/') base += '/';
    // One file at a time: 2 audio files at 3 levels make 6 transfers in a row. A failed one is
    // noted and the rest go on; only a successful one is reported as progress.
    for (const std::string& name : AudioFileNames(entry)) {
        const std::string address = base + name;
        auto pending = std::make_shared<Pending>();
        _fetcher->FetchFile(address, folder / "Dialogue" / name, [pending](const Engine::Net::FetchResult& result) {
            pending->result = result;
            pending->done = true;
        });
        while (!pending->done) co_await Engine::NextFrame{};
        if (!pending->result.Ok) {
            Log::Warning("Couldn't download audio file from '" + address + "': " + pending->result.Error);
            undownloadedFilePaths.push_back(address);
            continue;
        }
        if (_app) _app->Dispatch(Actions::AudioFileDownloadedAction(_totalNumFilesToDownload));
    }
}

// Saves after each entry, not at the end of the run, so the entries already finished survive when
// the application stops midway.
void AssetBundleDownloadManager::UpdateExistingAssetBundleJson(const AssetBundleData& entry) {
    const int index = GetIndexOfAssetBundle(_currentAssetBundleData, entry);
    if (index >= 0) _currentAssetBundleData[static_cast<std::size_t>(index)] = entry;
    else _currentAssetBundleData.push_back(entry);
    SaveAssetBundleJson();
}

// Writes the whole list, including entries that came from the built-in record. Once this file
// exists, CountContentOnDevice no longer reads the built-in one. A failed write is logged, and the
// list in memory stays as it is.
void AssetBundleDownloadManager::SaveAssetBundleJson() {
    const auto result = Engine::AtomicFile::Write(DataFolder() / RecordFileName, ListingText(_currentAssetBundleData));
    if (!result) Log::Error("Could not save " + std::string(RecordFileName) + ": " + result.error);
}

// Only sets flags and lets the screen sleep; the task itself goes on. RunUpdate looks at the flag
// before each package fetch, so a transfer already started is not broken off.
void AssetBundleDownloadManager::CancelUpdateContent() {
    Log::Info("CancelAssetBundleUpdate...");
    KeepScreenAwake(false);
    _downloadIsActive = false;
    UpdateWasCancelledByUser = true;
}

void AssetBundleDownloadManager::DeleteAssetBundleDataFromDisk() {
    Log::Info("DeleteAssetBundleDataFromDisk");
    std::error_code ec;
    // The folders are collected first and deleted afterwards, because it is unspecified whether a
    // directory iterator sees changes made while it runs.
    std::vector<std::filesystem::path> folders;
    for (const auto& item : std::filesystem::directory_iterator(DataFolder(), ec)) {
        if (item.is_directory(ec) && item.path().filename().string().rfind("EP", 0) == 0) folders.push_back(item.path());
    }
    for (const auto& folder : folders) {
        std::filesystem::remove_all(folder, ec);
        Log::Info("Deleted dir " + folder.string());
    }
    // Without this file the next start reads the built-in record again.
    std::filesystem::remove(DataFolder() / RecordFileName, ec);
    std::string error;
    if (_cache->Clear(error)) Log::Info("Successfully cleaned the cache at " + _cache->Location().string());
    else Log::Warning("Cache is being used - could not clear");
}

// Does nothing when there is no host or the host gives no callback, so callers need not test for
// either.
void AssetBundleDownloadManager::KeepScreenAwake(bool keepAwake) {
    if (_host && _host->KeepScreenAwake) _host->KeepScreenAwake(keepAwake);
}

}  // namespace Vell::GameControllers
