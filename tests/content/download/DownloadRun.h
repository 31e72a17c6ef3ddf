#pragma once
// One run of the app's content side in a world of its own: the real App,
// UserDataManager and settings reducer in a container, a "Game Controller"
// with the download manager and its scene loader, a package cache in the
// test's folder, a report filer that records. Frames are stepped by hand; a
// frame waits for the transfer in flight, as headless runs do.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/IUserReportFiler.h"
#include "content/download/AssetBundleDownloadManager.h"
#include "content/download/ContentDownloadComponents.h"
#include "content/download/ContentDownloadHost.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/storage/PackageCache.h"
#include "engine/storage/Resources.h"
#include "persistence/UserDataManager.h"
#include "store/App.h"

namespace Vell::Testing {

struct RecordingReportFiler : Backend::IUserReportFiler {
    struct Report {
        std::string summary, description;
    };
    std::vector<Report> reports;
    void CreateUserReport(const std::string& summary, const std::string& description) override {
        reports.push_back({summary, description});
    }
};

class DownloadRun {
public:
    DownloadRun(const std::filesystem::path& data, Engine::PackageCache& cache, const std::string& listingUrl,
                std::function<void(Store::State&)> beforeStart = {}) {
        GameControllers::RegisterContentDownloadComponents();
        Engine::Resources::SetRoot(VELL_SOURCE_RESOURCES);
        Engine::DataFolder::SetPath(data);
        app = std::make_unique<Store::App>(reducers, Store::AppOptions{data, nullptr});
        app->Initialize();
        if (beforeStart) beforeStart(app->Store()->MutableStateForDirectWrite());
        userData = std::make_unique<GameControllers::UserDataManager>(app.get(), nullptr, &world);
        userData->Initialize();
        container.Bind<Store::App>().FromInstance(*app);
        container.Bind<GameControllers::UserDataManager, GameControllers::IUserDataManager>().FromInstance(*userData);
        container.Bind<Reducers::SettingsReducers>().FromInstance(*reducers.Settings);
        container.Bind<RecordingReportFiler, Backend::IUserReportFiler>().FromInstance(filer);
        containerService = world.Services().SetScoped<Engine::Di::Container>(container);
        host.Cache = &cache;
        host.HeadlessTransferWaitMs = 10000;
        host.KeepScreenAwake = [this](bool awake) { screenAwake.push_back(awake); };
        hostService = world.Services().SetScoped<GameControllers::ContentDownloadHost>(host);
        world.NewScene("Test");
        controller = &world.CreateObject("Game Controller");
        world.DontDestroyOnLoad(*controller);
        auto manager = std::make_unique<GameControllers::AssetBundleDownloadManager>();
        manager->_listingUrl = listingUrl;
        controller->AddComponent<GameControllers::AssetSceneLoader>();
        this->manager =
            &static_cast<GameControllers::AssetBundleDownloadManager&>(controller->AddComponent(std::move(manager)));
    }
    ~DownloadRun() {
        // Objects first: the manager's fetcher ends before the store it writes to.
        world.Destroy(controller);
        world.FlushDestroyed();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(1.0 / 60.0);
    }
    // Steps until done() holds; false after maxFrames.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    bool Started() {
        return StepUntil([this] { return manager->IsStartupDone(); });
    }
    bool Update(const std::function<void()>& eachFrame = {}) {
        manager->StartUpdateContent();
        return StepUntil([&] {
            if (eachFrame) eachFrame();
            return !manager->IsUpdating();
        });
    }
    const Store::State& State() const { return app->Store()->GetState(); }

    Engine::World world;
    Store::AppReducers reducers;
    std::unique_ptr<Store::App> app;
    std::unique_ptr<GameControllers::UserDataManager> userData;
    Engine::Di::Container container;
    RecordingReportFiler filer;
    GameControllers::ContentDownloadHost host;
    std::vector<bool> screenAwake;
    GameControllers::AssetBundleDownloadManager* manager = nullptr;
    Engine::GameObject* controller = nullptr;

private:
    Engine::Rx::Subscription containerService, hostService;
};

}  // namespace Vell::Testing
