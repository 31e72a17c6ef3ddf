#include <gtest/gtest.h>

#include "NavigationSupport.h"
#include "navigation/MainInstaller.h"
#include "store/App.h"
#include "store/actions/NavigationActions.h"

using namespace Vell;
using namespace Vell::GameControllers;
using Vell::Testing::kFrame;
using Vell::Testing::LogRecorder;

namespace {

// The first scene opens the sample challenge by itself; the scene change
// follows the state's requested scene and closes the request afterwards.
class SceneRequests : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::RegisterForTests();
        StartupOptions options;
        options.DataFolder = data.Path();
        options.ConfigFolder = data.Path() / "config";
        options.Credentials = &credentials;
        world = std::make_unique<Engine::World>();
        world->Services().Emplace<StartupOptions>(options);
    }
    void TearDown() override { world.reset(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world->Step(kFrame);
    }
    const Store::State& State() { return MainInstaller::ProjectContainer(*world)->Resolve<Store::App>().Store()->GetState(); }

    Testing::TempDir data;
    DataContainers::InMemoryCredentialStore credentials;
    std::unique_ptr<Engine::World> world;
};

TEST_F(SceneRequests, TheSampleChallengeOpensThroughTheCatalogueAndTheRequestCloses) {
    // A stand-in for the challenge scene, found before the built-in one.
    Engine::Resources::SetRoot(std::filesystem::path(VELL_TEST_DATA) / "navigation");
    Engine::Resources::AddRoot(VELL_SOURCE_RESOURCES);
    ASSERT_TRUE(world->LoadSceneNow("Start"));
    Frames(3);
    EXPECT_EQ(world->ActiveScene().Name(), "EP1_Meeting");
    EXPECT_NE(world->Find("Game Controller"), nullptr);  // survives the change
    EXPECT_EQ(State().SelectedChallenge, 1);
    EXPECT_FALSE(State().TargetSceneName.has_value());  // closed by SceneChangeCompletedAction
}

TEST_F(SceneRequests, ASceneThatFailsToLoadIsLoggedAndCanBeAskedForAgain) {
    const std::string kFailed = "Scene change to EP1_Meeting failed; staying on Start";
    // A damaged challenge scene, found before the built-in one.
    Engine::Resources::SetRoot(std::filesystem::path(VELL_TEST_DATA) / "navigation" / "damaged");
    Engine::Resources::AddRoot(VELL_SOURCE_RESOURCES);
    LogRecorder log;
    ASSERT_TRUE(world->LoadSceneNow("Start"));
    Frames(3);
    EXPECT_EQ(world->ActiveScene().Name(), "Start");
    EXPECT_EQ(log.CountExact(kFailed), 1);
    EXPECT_FALSE(State().TargetSceneName.has_value());
    // Asked again, the request is followed again.
    MainInstaller::ProjectContainer(*world)->Resolve<Store::App>().Dispatch(
        Actions::ChangeSceneAction("EP1_Meeting", std::nullopt));
    Frames(3);
    EXPECT_EQ(log.CountExact(kFailed), 2);
    EXPECT_TRUE(log.Contains("Scene 'EP1_Meeting' could not be loaded: Scenes/EP1_Meeting.json: invalid JSON"));
}

}  // namespace
