#pragma once
// A world of the whole app for tests: the real "Start" scene with the run's
// long-lived objects (the store, the game data manager, the scene manager), a
// temporary data folder holding a learner who has seen the tutorial, and a
// stepped clock. Scenes that follow the menu load over it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backend/BackendComponents.h"
#include "engine/anim/AnimRegistration.h"
#include "engine/core/World.h"
#include "engine/storage/Resources.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/text/TextRegistration.h"
#include "menus/MenuRegistration.h"
#include "navigation/MainInstaller.h"
#include "navigation/NavigationComponents.h"
#include "persistence/GameDataManager.h"
#include "services/audio/AudioComponents.h"
#include "services/events/AudioEvents.h"
#include "services/events/EventController.h"
#include "store/App.h"
#include "support/TempFolder.h"

namespace Vell::Testing {

constexpr double kFrame = 1.0 / 60.0;

// The clips asked of the audio service, in order.
struct SoundLog {
    std::vector<std::string> clips;
    void OnPlay(Events::PlayAudioEvent& e) { clips.push_back(e.AudioClipName()); }
};

class AppWorld : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool registered = [] {
            GameControllers::RegisterNavigationComponents();
            Backend::RegisterBackendComponents();  // on the first scene's Game Controller
            Controllers::RegisterAudioComponents();
            Engine::RegisterUiComponents();
            Engine::RegisterTextComponents();
            Engine::RegisterAnimComponents();
            UI::RegisterMenuComponents();
            return true;
        }();
        (void)registered;
        Engine::Resources::SetRoot(VELL_SOURCE_RESOURCES);
        Engine::Resources::AddRoot(VELL_GENERATED_RESOURCES);
        options.DataFolder = data.Path();
        // A learner who has seen the tutorial: the menu opens itself.
        std::string userData = Testing::ReadFile(std::filesystem::path(VELL_SOURCE_RESOURCES) / "JsonFiles/userData.json");
        userData.replace(userData.find("\"HasViewedTutorial\":false"), 25, "\"HasViewedTutorial\":true");
        Testing::WriteFile(data.Path() / "userData.json", userData);
        options.ConfigFolder = data.Path() / "config";
        options.Credentials = &credentials;
        world = std::make_unique<Engine::World>();
        world->SetSceneList({"Start", "EpisodeUnlocked"});
        world->Services().Set<GameControllers::StartupOptions>(options);
    }
    void TearDown() override {
        sounds.Dispose();
        world.reset();
    }

    // Loads the menu scene now (a first visit, or a return after a challenge).
    void OpenMenu() {
        std::string error;
        ASSERT_TRUE(world->LoadSceneNow("Start", &error)) << error;
        if (sounds.IsDisposed()) sounds = Bus().SubscribeScoped(&soundLog, &SoundLog::OnPlay);
        Frames(1);  // the menu opens at its first frame
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world->Step(kFrame);
    }
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

    Engine::Di::Container& Container() { return *GameControllers::MainInstaller::ProjectContainer(*world); }
    Store::App& App() { return Container().Resolve<Store::App>(); }
    const Store::State& State() { return App().Store()->GetState(); }
    Store::State& WritableState() { return App().Store()->MutableStateForDirectWrite(); }
    GameControllers::GameDataManager& GameData() { return Container().Resolve<GameControllers::GameDataManager>(); }
    Events::EventController& Bus() { return *Events::EventController::Instance(*world); }
    TempFolder data{"vell-app"};
    DataContainers::InMemoryCredentialStore credentials;
    GameControllers::StartupOptions options;
    std::unique_ptr<Engine::World> world;
    SoundLog soundLog;
    Engine::Rx::Subscription sounds;
};

}  // namespace Vell::Testing
