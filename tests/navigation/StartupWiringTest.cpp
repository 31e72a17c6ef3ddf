/*
 * Loads the Start scene and checks what the start-up leaves behind: the container with its
 * bindings, the store, the managers, the event bus and the saved user data. The fixture keeps the
 * data folder and the options apart from the world, so a test can end one world and begin another
 * on the same files, like two runs of the program. Container, bus and start-up error are looked up
 * by world, which lets two worlds run side by side. The last tests make the installation fail and
 * expect a stored message and no container.
 */
#include <gtest/gtest.h>

#include "NavigationSupport.h"
#include "persistence/GameDataManager.h"
#include "persistence/UserDataManager.h"
#include "navigation/EventBusHost.h"
#include "navigation/GameController.h"
#include "navigation/MainInstaller.h"
#include "store/App.h"
#include "store/UserData.h"
#include "store/actions/EpisodeActions.h"
#include "store/actions/UserDataActions.h"

using namespace Vell;
using namespace Vell::GameControllers;
using Vell::Testing::kFrame;
using Vell::Testing::LogRecorder;
using Vell::Testing::ReadFile;

namespace {

class StartScene : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::RegisterForTests();
        StartupOptions options;
        options.DataFolder = data.Path();
        options.ConfigFolder = data.Path() / "config";
        options.Credentials = &credentials;
        // Kept as a member so that a later StartWorld uses the same folder and credentials.
        startup = options;
        StartWorld();
    }
    void TearDown() override { StopWorld(); }

    void StartWorld() {
        world = std::make_unique<Engine::World>();
        world->Services().Set<StartupOptions>(startup);
    }
    // Destroying the world ends the run; the files in the data folder stay for the next one.
    void StopWorld() { world.reset(); }
    bool Load(const std::string& scene = "Start") {
        std::string error;
        const bool loaded = world->LoadSceneNow(scene, &error);
        // Reports the load error here, where its text is known; callers assert on the result to
        // stop the test.
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }
    std::filesystem::path UserDataFile() const { return data.Path() / "userData.json"; }

    Testing::TempDir data;
    DataContainers::InMemoryCredentialStore credentials;
    // Declared before the world and so destroyed after it, as are the data folder and the
    // credentials.
    StartupOptions startup;
    std::unique_ptr<Engine::World> world;
};

TEST_F(StartScene, TheFirstSceneBuildsTheRunsObjectsInOrder) {
    LogRecorder log;
    ASSERT_TRUE(Load());
    // Asked first, so that a failed installation shows its message and not just a null container.
    ASSERT_EQ(MainInstaller::StartupError(*world), std::nullopt);
    Engine::Di::Container* container = MainInstaller::ProjectContainer(*world);
    ASSERT_NE(container, nullptr);

    auto& app = container->Resolve<Store::App>();
    ASSERT_NE(app.Store(), nullptr);  // App.Initialize ran
    auto& manager = container->Resolve<UserDataManager>();
    // The interface and the class must lead to one object; two managers would each keep their own
    // user data.
    EXPECT_EQ(&container->Resolve<IUserDataManager>(), static_cast<IUserDataManager*>(&manager));
    // The count is read after the flush so that a save still on its way is included.
    manager.Flush();
    EXPECT_EQ(manager.SavesWritten(), 1);  // its Initialize ran after App's and saved at once

    Engine::GameObject* gameController = world->Find("Game Controller");
    ASSERT_NE(gameController, nullptr);
    EXPECT_EQ(&gameController->GetScene(), &world->PersistentScene());
    // The container hands out the component that sits on the Game Controller, not a second
    // instance of its own.
    EXPECT_EQ(&container->Resolve<GameDataManager>(), gameController->GetComponent<GameDataManager>());
    EXPECT_EQ(&container->Resolve<Reducers::SettingsReducers>(), app.Reducers().Settings.get());
    // The store given in the start-up options is the one bound, so the tests work in memory.
    EXPECT_EQ(&container->Resolve<DataContainers::ICredentialStore>(),
              static_cast<DataContainers::ICredentialStore*>(&credentials));
    EXPECT_FALSE(container->Resolve<AppSettings>().PlaceholderAccount.Username.empty());

    Events::EventController* bus = Events::EventController::Instance(*world);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus, &gameController->FindChild("EventController")->GetComponent<EventBusHost>()->Bus());
    EXPECT_EQ(&container->Resolve<Events::EventController>(), bus);
    EXPECT_NE(gameController->FindChild("AudioController"), nullptr);

    // The first start writes the built-in default.
    ASSERT_TRUE(std::filesystem::exists(UserDataFile()));
    // Compares parsed data and not file text, so differences in layout do not matter.
    auto builtIn = DataContainers::ParseUserData(*Engine::Resources::ReadText("JsonFiles/userData")).Stored;
    EXPECT_EQ(DataContainers::ParseUserData(ReadFile(UserDataFile())).Stored, builtIn);

    world->Step(kFrame);
    EXPECT_EQ(log.CountExact("Controller was loaded"), 1);
}

TEST_F(StartScene, CommandLineValuesReplaceTheSettings) {
    // Set after the world was created but before the load, which is early enough for the settings
    // to pick the values up.
    startup.ContentListingUrl = "http://127.0.0.1:9000/listing.json";
    startup.BackendEndpoint = "http://127.0.0.1:9001";
    ASSERT_TRUE(Load());
    const auto& settings = MainInstaller::ProjectContainer(*world)->Resolve<AppSettings>();
    EXPECT_EQ(settings.ContentListingUrl, "http://127.0.0.1:9000/listing.json");
    EXPECT_EQ(settings.BackendEndpoint, "http://127.0.0.1:9001");
    // This setting was not replaced, so it shows that the two replacements leave the others alone.
    EXPECT_EQ(settings.CredentialKey, "vell.backend.password");
}

TEST_F(StartScene, LoadingTheFirstSceneAgainKeepsTheRunsObjects) {
    ASSERT_TRUE(Load());
    Engine::Di::Container* container = MainInstaller::ProjectContainer(*world);
    auto& app = container->Resolve<Store::App>();
    Events::EventController* bus = Events::EventController::Instance(*world);
    // A mark in the state: it would be lost if the second load built a new store.
    app.Dispatch(Actions::SelectEpisodeAction("EP1"));
    world->Step(kFrame);

    // Created after the first load, so it records only what the second one logs.
    LogRecorder log;
    ASSERT_TRUE(Load());
    // The reloaded scene brings its own Game Controller; the frames give that copy time to remove
    // itself before the objects are counted.
    world->Step(kFrame);
    world->Step(kFrame);
    EXPECT_EQ(world->FindAll("Game Controller", true).size(), 1u);
    EXPECT_EQ(MainInstaller::ProjectContainer(*world), container);
    EXPECT_EQ(&MainInstaller::ProjectContainer(*world)->Resolve<Store::App>(), &app);
    EXPECT_EQ(app.Store()->GetState().SelectedEpisode, "EP1");  // state set in one scene is read in the next
    EXPECT_EQ(Events::EventController::Instance(*world), bus);
    EXPECT_EQ(world->FindAll("EventController", true).size(), 1u);
    EXPECT_TRUE(log.Contains("this copy installs nothing"));
    // The App must not be initialized a second time, as the first one goes on serving the new
    // scene.
    EXPECT_EQ(log.CountExact("App initializing. User data path is " + UserDataFile().string()), 0);
}

TEST_F(StartScene, ASecondRunReadsTheSavedProgressBackUnchanged) {
    ASSERT_TRUE(Load());
    auto& app = MainInstaller::ProjectContainer(*world)->Resolve<Store::App>();
    app.Dispatch(Actions::CompleteChallengeAction(1, 2));
    app.Dispatch(Actions::AddNewSkill("Introductions", 50));
    // There is no flush before this, so a change still waiting to be saved has to be written while
    // the world is torn down.
    StopWorld();  // quitting right after the change: it is on disk
    const std::string saved = ReadFile(UserDataFile());

    StartWorld();
    EXPECT_EQ(MainInstaller::ProjectContainer(*world), nullptr);  // nothing of the world that went
    ASSERT_TRUE(Load());
    auto& again = MainInstaller::ProjectContainer(*world)->Resolve<Store::App>();
    EXPECT_FLOAT_EQ(again.Store()->GetState().UserData.GetLevelProgress(1), 0.5f);
    EXPECT_EQ(again.Store()->GetState().UserData.SkillData.size(), 1u);
    // The same text as before: neither reading the file nor starting up may change what was saved.
    EXPECT_EQ(ReadFile(UserDataFile()), saved);
}

// Two worlds in one process, each started from the same scene file with its
// own start-up options: each gets its own container, store, bus and data
// folder, and a change in one is not seen in the other.
TEST_F(StartScene, TwoWorldsInOneProcessShareNothing) {
    // The folder and options are declared before the other world, so they outlive it at the end of
    // the test.
    Testing::TempDir otherData;
    StartupOptions otherOptions = startup;
    otherOptions.DataFolder = otherData.Path();
    otherOptions.ConfigFolder = otherData.Path() / "config";
    Engine::World other;
    other.Services().Set<StartupOptions>(otherOptions);

    ASSERT_TRUE(Load());
    std::string error;
    ASSERT_TRUE(other.LoadSceneNow("Start", &error)) << error;
    ASSERT_EQ(MainInstaller::StartupError(other), std::nullopt);

    Engine::Di::Container* here = MainInstaller::ProjectContainer(*world);
    Engine::Di::Container* there = MainInstaller::ProjectContainer(other);
    ASSERT_NE(here, nullptr);
    ASSERT_NE(there, nullptr);
    EXPECT_NE(here, there);
    auto& appHere = here->Resolve<Store::App>();
    auto& appThere = there->Resolve<Store::App>();
    EXPECT_EQ(appHere.DataFolder(), data.Path());
    EXPECT_EQ(appThere.DataFolder(), otherData.Path());
    EXPECT_NE(Events::EventController::Instance(*world), nullptr);
    EXPECT_NE(Events::EventController::Instance(*world), Events::EventController::Instance(other));
    EXPECT_NE(GameController::Instance(*world), GameController::Instance(other));
    EXPECT_EQ(other.FindAll("Game Controller", true).size(), 1u) << "the other world keeps its own Game Controller";

    appThere.Dispatch(Actions::SelectEpisodeAction("EP2"));
    EXPECT_EQ(appThere.Store()->GetState().SelectedEpisode, "EP2");
    EXPECT_NE(appHere.Store()->GetState().SelectedEpisode, "EP2");
    const auto otherFile = otherData.Path() / "userData.json";
    // The other world may or may not have saved already. A missing file counts as empty text, so a
    // file created by mistake shows up as a difference just as a changed one does.
    const std::string otherBefore = std::filesystem::exists(otherFile) ? ReadFile(otherFile) : std::string();
    // After this action level 1 stands at 0.5 here and must still be 0 in the other world.
    appHere.Dispatch(Actions::CompleteChallengeAction(1, 2));
    EXPECT_FLOAT_EQ(appHere.Store()->GetState().UserData.GetLevelProgress(1), 0.5f);
    EXPECT_FLOAT_EQ(appThere.Store()->GetState().UserData.GetLevelProgress(1), 0.0f);
    EXPECT_TRUE(std::filesystem::exists(UserDataFile()));
    const std::string otherAfter = std::filesystem::exists(otherFile) ? ReadFile(otherFile) : std::string();
    EXPECT_EQ(otherAfter, otherBefore) << "no write into the other world's folder";
}

TEST_F(StartScene, WithoutAGameControllerTheInstallationFailsWithItsMessage) {
    const std::string message =
        "Couldn't find the Game Controller game object. Please make sure it is present in the scene.";
    world->NewScene("Empty");
    LogRecorder log;
    // Adding the component runs the installation at once. The failure does not escape as an
    // exception but is logged and kept for StartupError.
    auto& installer = world->CreateObject("Installer").AddComponent<MainInstaller>();
    EXPECT_EQ(MainInstaller::ProjectContainer(*world), nullptr);
    ASSERT_TRUE(MainInstaller::StartupError(*world).has_value());
    EXPECT_EQ(*MainInstaller::StartupError(*world), message);
    EXPECT_TRUE(log.Contains("Start-up failed: " + message));
    // The installation stops before any user data is written, so a failed start leaves no file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(UserDataFile()));

    Engine::Di::Container container;
    // A direct call does throw. The try block is there to compare the text as well as the type of
    // the exception.
    try {
        installer.InstallBindings(container);
        FAIL() << "expected logic_error";
    } catch (const std::logic_error& error) {
        EXPECT_EQ(std::string(error.what()), message);
    }
}

TEST_F(StartScene, ADuplicateCatalogueIdStopsTheStartUpWithALoggedError) {
    // The catalogue resource is replaced for this run by one with a repeated id.
    const auto root = data.Path() / "resources";
    std::filesystem::create_directories(root / "JsonFiles");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the scene is loaded.
    std::ofstream(root / "JsonFiles" / "challengeDetails.json")
        << R"({"Data":[{"_id":1,"_challengeName":"a","_episodeName":"E","_sceneName":"S","_difficultyLevels":1},)"
           R"({"_id":1,"_challengeName":"b","_episodeName":"E","_sceneName":"S","_difficultyLevels":1}]})";
    // This root comes first, so its catalogue hides the built-in one, while the resources it lacks
    // come from the roots added below.
    Engine::Resources::SetRoot(root);
    Engine::Resources::AddRoot(std::filesystem::path(VELL_TEST_DATA) / "navigation");
    Engine::Resources::AddRoot(VELL_SOURCE_RESOURCES);
    Engine::Resources::AddRoot(VELL_GENERATED_RESOURCES);
    LogRecorder log;
    // The scene itself still loads; only the installation inside it fails, which is why there is
    // no container afterwards.
    ASSERT_TRUE(Load());
    EXPECT_EQ(MainInstaller::ProjectContainer(*world), nullptr);
    ASSERT_TRUE(MainInstaller::StartupError(*world).has_value());
    EXPECT_TRUE(log.Contains("Challenge IDs must be unique"));
    // Sets the shared roots back, because the first one points into a folder that goes away with
    // this test.
    Testing::RegisterForTests();
}

}  // namespace
