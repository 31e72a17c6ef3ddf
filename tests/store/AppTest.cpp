// App: initialisation from the data folder and the built-in resources, dispatch.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "engine/storage/Resources.h"
#include "store/App.h"
#include "store/actions/EpisodeActions.h"
#include "store/UserDataFile.h"

using namespace Vell;
using Vell::Engine::LogLevel;

namespace {

// Points the built-in resources at a folder of the test's own for its lifetime.
class ResourceRoot {
public:
    // Saves the roots in force, then makes the given folder the root.
    explicit ResourceRoot(const std::filesystem::path& root) : _previous(Engine::Resources::Roots()) {
        Engine::Resources::SetRoot(root);
    }
    ~ResourceRoot() {
        // Puts the saved roots back in their old order: for A, B, C it calls SetRoot(A),
        // AddRoot(B), AddRoot(C). If none were saved it sets an empty path.
        Engine::Resources::SetRoot(_previous.empty() ? std::filesystem::path() : _previous.front());
        for (std::size_t i = 1; i < _previous.size(); ++i) Engine::Resources::AddRoot(_previous[i]);
    }

private:
    std::vector<std::filesystem::path> _previous;
};

// Each test gets its own data folder and in-memory credentials, so nothing one test stores shows
// up in the next. The resources folder takes effect only while a ResourceRoot points at it.
class AppTest : public ::testing::Test {
protected:
    Testing::TempFolder data;
    Testing::TempFolder resources;
    Testing::LogCapture log;
    DataContainers::InMemoryCredentialStore credentials;

    // Pairs the given catalogue with a copy of the real default user data, so that a catalogue
    // test doesn't also run into missing user data. The catalogue is written first because
    // copy_file creates no folders and needs JsonFiles to exist.
    void UseBuiltInResources(const std::string& catalogue) {
        Testing::WriteFile(resources.Path() / "JsonFiles/challengeDetails.json", catalogue);
        std::filesystem::copy_file(std::filesystem::path(VELL_SOURCE_RESOURCES) / "JsonFiles/userData.json",
                                   resources.Path() / "JsonFiles/userData.json");
    }
    // The app gets the address of the fixture's credentials, which outlive it because the app is
    // local to the test body.
    Store::App MakeApp() { return Store::App({}, {.DataFolder = data.Path(), .Credentials = &credentials}); }
};

}  // namespace

TEST_F(AppTest, DispatchBeforeInitializeWarnsAndHandlesNothing) {
    Store::App app = MakeApp();
    EXPECT_EQ(app.Store(), nullptr);
    EXPECT_EQ(app.Dispatch(Actions::UnlockNextEpisodeAction()), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Store hasn't been initialized yet"));
}

TEST_F(AppTest, InitializeLoadsTheBuiltInCatalogueInOrder) {
    Store::App app = MakeApp();
    app.Initialize();
    ASSERT_NE(app.Store(), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Info, "App initializing. User data path is " + (data.Path() / "userData.json").string()));
    const auto& state = app.Store()->GetState();
    std::vector<int> ids;
    for (const auto& [id, challenge] : state.Challenges) ids.push_back(id);
    // The ids were collected by walking the table, so this checks their order as well as their
    // presence.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(state.Challenges.Find(1)->SceneName(), "EP1_Meeting");
    EXPECT_EQ(state.UserData.DwTotalLevels, 12);  // the built-in default
    EXPECT_EQ(state.SelectedChallenge, -1);

    auto returned = app.Dispatch(Actions::SelectEpisodeAction("Episode 2"));
    EXPECT_NE(dynamic_cast<const Actions::SelectEpisodeAction*>(returned.get()), nullptr);
    EXPECT_EQ(app.Store()->GetState().SelectedEpisode, "Episode 2");
}

TEST_F(AppTest, ExistingUserDataFileTakesPrecedenceEvenWithFewerEntries) {
    Testing::WriteFile(data.Path() / "userData.json", R"({"Username":"kenji"})");
    Store::App app = MakeApp();
    app.Initialize();
    const auto& user = app.Store()->GetState().UserData;
    EXPECT_EQ(user.Username, "kenji");
    // The user's file replaces the built-in default as a whole: a missing DwTotalLevels reads as 0
    // and isn't filled in with the default 12.
    EXPECT_EQ(user.DwTotalLevels, 0);
}

TEST_F(AppTest, DamagedUserDataFileIsKeptAsideAndStartUpGoesOn) {
    Testing::WriteFile(data.Path() / "userData.json", "{\"VocabData\":[{");
    Store::App app = MakeApp();
    app.Initialize();
    // The JSON breaks off inside an array and can't be parsed, so the built-in default with its 12
    // levels is used, while the damaged file stays in the folder under a new name.
    EXPECT_EQ(app.Store()->GetState().UserData.DwTotalLevels, 12);
    EXPECT_EQ(Testing::FilesStartingWith(data.Path(), "userData.json.damaged-").size(), 1u);
    EXPECT_TRUE(log.Has(LogLevel::Error, "could not be read"));
}

TEST_F(AppTest, EmptyCatalogueStartsWithNoChallenges) {
    UseBuiltInResources(R"({"Data":[]})");
    // Named so that it lasts to the end of the test; a temporary would put the old roots back
    // before Initialize ran.
    ResourceRoot root(resources.Path());
    Store::App app = MakeApp();
    app.Initialize();
    EXPECT_TRUE(app.Store()->GetState().Challenges.Empty());
}

TEST_F(AppTest, MissingCatalogueWarnsAndStartsEmpty) {
    ResourceRoot root(resources.Path());  // no resources at all
    Store::App app = MakeApp();
    app.Initialize();
    EXPECT_TRUE(app.Store()->GetState().Challenges.Empty());
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Challenge details resource not found"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "Built-in user data resource JsonFiles/userData not found"));
}

TEST_F(AppTest, DuplicateCatalogueIdFailsStartUp) {
    UseBuiltInResources(Testing::ReadFile(Testing::Fixture("challengeDetails_duplicate.json")));
    ResourceRoot root(resources.Path());
    Store::App app = MakeApp();
    // A repeated id, unlike a missing or malformed catalogue, stops the start-up: the exception
    // leaves Initialize and the app still has no store.
    EXPECT_THROW(app.Initialize(), DataContainers::DuplicateKeyError);
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        "Tried to add a challenge with the same ID as another challenge. Challenge IDs must be unique"));
    EXPECT_EQ(app.Store(), nullptr);
}

TEST_F(AppTest, MalformedCatalogueIsLoggedNamingTheLocationAndStartsWithNoChallenges) {
    // The id is text where an integer is expected. The log gives the place as a path into the
    // document, /Data/0/_id being the _id of the first entry.
    UseBuiltInResources(R"({"Data":[{"_id":"one"}]})");
    ResourceRoot root(resources.Path());
    Store::App app = MakeApp();
    EXPECT_NO_THROW(app.Initialize());
    ASSERT_NE(app.Store(), nullptr);
    EXPECT_TRUE(app.Store()->GetState().Challenges.Empty());
    EXPECT_TRUE(log.Has(LogLevel::Error, "/Data/0/_id: expected an integer"));
}

TEST_F(AppTest, CatalogueEntryWithoutLevelsGetsOne) {
    auto table = Store::App::ParseChallengeDetails(
        R"({"Data":[{"_id":3,"_challengeName":"A","_episodeName":"E","_sceneName":"S"}],"Version":2})");
    ASSERT_EQ(table.Count(), 1u);
    // The left-out level count reads as 0 and is raised to 1. With 0 the challenge could make no
    // progress, since completing it is refused for a level count of 0.
    EXPECT_EQ(table.Find(3)->DifficultyLevels(), 1);
    EXPECT_TRUE(log.Has(LogLevel::Error, "has _difficultyLevels 0; using 1"));
}

TEST_F(AppTest, SecondInitializeKeepsTheStore) {
    Store::App app = MakeApp();
    app.Initialize();
    auto* store = app.Store();
    // Selected between the two calls so that a state rebuilt in place would show too, not just a
    // new store address.
    app.Dispatch(Actions::SelectEpisodeAction("Episode 1"));
    app.Initialize();
    EXPECT_EQ(app.Store(), store);
    EXPECT_EQ(app.Store()->GetState().SelectedEpisode, "Episode 1");
}
