/*
 * Builds a fresh world for each test and moves its time forward by hand, frame by frame. SetUp
 * prepares registrations, resource roots and startup options but loads no scene, so a test can
 * still set services before it calls OpenMenu. From then on the accessors look objects up in the
 * live world, while Frames, Seconds and SettleSlides advance it by sixtieths of a second. Menu and
 * Container dereference what they find without a check, so they and the helpers built on them
 * belong after OpenMenu.
 */
#pragma once
// The real "Start" scene (the menu, with the run's long-lived objects) in a
// world of its own, over a temporary data folder, with a stepped clock.
#include <gtest/gtest.h>

#include <memory>

#include "backend/BackendComponents.h"
#include "engine/anim/AnimRegistration.h"
#include "engine/core/World.h"
#include "engine/storage/Resources.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/text/TextRegistration.h"
#include "menus/LandingMenuController.h"
#include "menus/MenuRegistration.h"
#include "navigation/MainInstaller.h"
#include "navigation/NavigationComponents.h"
#include "persistence/GameDataManager.h"
#include "services/audio/AudioComponents.h"
#include "store/App.h"
#include "store/CredentialStore.h"
#include "support/TempFolder.h"

namespace Vell::Testing {

class MenuSceneWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // The initialiser of a function's static runs once per process, so the component types are
        // registered a single time however many tests use the fixture.
        static const bool registered = [] {
            GameControllers::RegisterNavigationComponents();
            Backend::RegisterBackendComponents();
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
        options.ConfigFolder = data.Path() / "config";
        options.Credentials = &credentials;
        world = std::make_unique<Engine::World>();
        world->SetSceneList({"Start", "EpisodeUnlocked"});
        world->Services().Set<GameControllers::StartupOptions>(options);
    }
    // Members of a derived fixture are destroyed before those of this class, so the world is ended
    // here, while everything a test has put into its services still exists.
    void TearDown() override { world.reset(); }

    void OpenMenu() {
        std::string error;
        ASSERT_TRUE(world->LoadSceneNow("Start", &error)) << error;
        Frames(1);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world->Step(1.0 / 60.0);
    }
    // Adding a half before the cut rounds to the nearest frame: 0.5 s gives 30.5 and so 30 frames.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
    // Steps until no menu panel slides.
    void SettleSlides() {
        auto sliding = [this] {
            for (int p = 0; p < UI::LandingMenuController::PanelCount; ++p)
                if (Menu().Slider(static_cast<UI::LandingMenuController::Panel>(p))->IsEasing()) return true;
            return false;
        };
        // Each wait stops after 240 frames, four seconds, so a slide that never ends cannot hang
        // the test. The two frames between the waits let a follow-up slide begin, which the second
        // wait then sees out.
        for (int i = 0; i < 240 && sliding(); ++i) Frames(1);
        Frames(2);
        for (int i = 0; i < 240 && sliding(); ++i) Frames(1);
    }

    Engine::Di::Container& Container() { return *GameControllers::MainInstaller::ProjectContainer(*world); }
    Store::App& App() { return Container().Resolve<Store::App>(); }
    const Store::State& State() { return App().Store()->GetState(); }
    GameControllers::GameDataManager& GameData() { return Container().Resolve<GameControllers::GameDataManager>(); }
    UI::LandingMenuController& Menu() { return *UI::LandingMenuController::Find(*world); }

    TempFolder data{"vell-panel"};
    DataContainers::InMemoryCredentialStore credentials;
    GameControllers::StartupOptions options;
    std::unique_ptr<Engine::World> world;
};

}  // namespace Vell::Testing
