// The device's record of installed content ("assetbundles.json" in the data
// folder) as the download manager reads it back at start, in a world of its
// own with the real App and UserDataManager (no content host: the listing
// fetch fails at once). After the start: every recorded entry kept passes
// CheckEntry and is kept once, each joined the catalogue under its id, the
// count on the device is the record's, and the record file is untouched.
// The kept record written again reads back the same.
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "content/download/AssetBundleData.h"
#include "content/download/AssetBundleDownloadManager.h"
#include "content/download/ContentDownloadComponents.h"
#include "content/download/ContentDownloadHost.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/storage/PackageCache.h"
#include "engine/storage/Resources.h"
#include "persistence/UserDataManager.h"
#include "store/App.h"

namespace {

using namespace Vell;

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One start of the content side; members are destroyed in reverse order, the
// controller object first (its fetcher ends before the store it writes to).
struct Startup {
    explicit Startup(const std::filesystem::path& data) : cache(data / "cache") {
        app = std::make_unique<Store::App>(reducers, Store::AppOptions{data, nullptr});
        app->Initialize();
        userData = std::make_unique<GameControllers::UserDataManager>(app.get(), nullptr, &world);
        userData->Initialize();
        container.Bind<Store::App>().FromInstance(*app);
        container.Bind<GameControllers::UserDataManager, GameControllers::IUserDataManager>().FromInstance(*userData);
        container.Bind<Reducers::SettingsReducers>().FromInstance(*reducers.Settings);
        containerService = world.Services().SetScoped<Engine::Di::Container>(container);
        host.Cache = &cache;
        host.HeadlessTransferWaitMs = 10000;
        hostService = world.Services().SetScoped<GameControllers::ContentDownloadHost>(host);
        world.NewScene("Fuzz");
        controller = &world.CreateObject("Game Controller");
        world.DontDestroyOnLoad(*controller);
        controller->AddComponent<GameControllers::AssetSceneLoader>();
        manager = &static_cast<GameControllers::AssetBundleDownloadManager&>(
            controller->AddComponent(std::make_unique<GameControllers::AssetBundleDownloadManager>()));
    }
    ~Startup() {
        world.Destroy(controller);
        world.FlushDestroyed();
    }
    bool Run() {
        for (int frame = 0; frame < 600 && !manager->IsStartupDone(); ++frame) world.Step(1.0 / 60.0);
        return manager->IsStartupDone();
    }

    Engine::PackageCache cache;
    Engine::World world;
    Store::AppReducers reducers;
    std::unique_ptr<Store::App> app;
    std::unique_ptr<GameControllers::UserDataManager> userData;
    Engine::Di::Container container;
    GameControllers::ContentDownloadHost host;
    Engine::Rx::Subscription containerService, hostService;
    Engine::GameObject* controller = nullptr;
    GameControllers::AssetBundleDownloadManager* manager = nullptr;
};

void Check(const Startup& start, std::string_view input, const std::filesystem::path& recordFile) {
    using GameControllers::AssetBundleDownloadManager;
    const auto& record = start.manager->LocalRecord();
    const Store::State& state = start.app->Store()->GetState();
    std::set<std::string> scenes;
    for (const auto& entry : record) {
        if (!GameControllers::CheckEntry(entry).empty()) __builtin_trap();
        if (!scenes.insert(entry.SceneName).second) __builtin_trap();
        if (!state.Challenges.Contains(entry.ChallengeId)) __builtin_trap();
    }
    if (state.ContentUpdateStatus.NumAssetBundlesOnDisk != static_cast<int>(record.size())) __builtin_trap();
    if (ReadBytes(recordFile) != input) __builtin_trap();

    std::vector<GameControllers::AssetBundleData> again;
    AssetBundleDownloadManager::ReadAssetBundleData(GameControllers::ListingText(record), &again);
    if (again != record) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietProcessSetup();
    static const bool registered = [] {
        GameControllers::RegisterContentDownloadComponents();
        return true;
    }();
    (void)registered;
    const auto folder = Fuzz::ScratchFolder() / "data";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string_view input = Fuzz::AsText(data, size);
    const auto recordFile = Fuzz::WriteScratchFile(
        std::string("data/") + GameControllers::AssetBundleDownloadManager::RecordFileName, input);
    Engine::DataFolder::SetPath(folder);
    {
        Startup start(folder);
        if (!start.Run()) __builtin_trap();
        Check(start, input, recordFile);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
