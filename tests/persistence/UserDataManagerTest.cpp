#include <gtest/gtest.h>

#include "PersistenceSupport.h"
#include "persistence/UserDataManager.h"
#include "engine/storage/Resources.h"
#include "store/App.h"
#include "store/UserDataFile.h"
#include "store/actions/EpisodeActions.h"
#include "store/actions/LoginActions.h"
#include "store/actions/SettingsActions.h"
#include "store/actions/UserDataActions.h"

using namespace Vell;
using namespace Vell::GameControllers;
using Vell::DataContainers::InMemoryCredentialStore;
using Vell::DataContainers::PasswordCredentialKey;
using Vell::Testing::Captured;
using Vell::Testing::ReadText;
using Vell::Testing::WriteText;

namespace {

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new Vell::Testing::SourceResources);

DataContainers::UserDataSerializable StoredIn(const std::filesystem::path& file) {
    return DataContainers::ParseUserData(ReadText(file)).Stored;
}

// An app on a temporary data folder with a user data manager, as the start-up wiring makes them.
struct Running {
    explicit Running(const std::filesystem::path& folder, DataContainers::ICredentialStore* credentials)
        : app(Store::AppReducers{}, Store::AppOptions{folder, credentials}), manager(&app, nullptr) {
        app.Initialize();
        manager.Initialize();
    }
    const Store::State& State() { return app.Store()->GetState(); }
    Store::App app;
    UserDataManager manager;
};

class UserDataManagerTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return folder / "userData.json"; }
    Vell::Testing::Folder folder;
    InMemoryCredentialStore credentials;
};

TEST_F(UserDataManagerTest, FirstStartWritesTheBuiltInDefaultAndASecondStartReadsItBackUnchanged) {
    ASSERT_FALSE(std::filesystem::exists(File()));
    std::string firstText;
    {
        Running run(folder.Path(), &credentials);
        ASSERT_TRUE(std::filesystem::exists(File()));
        EXPECT_EQ(run.manager.SavesWritten(), 1);
        auto builtIn = DataContainers::ParseUserData(*Engine::Resources::ReadText("JsonFiles/userData")).Stored;
        EXPECT_EQ(StoredIn(File()), builtIn);
        firstText = ReadText(File());
    }
    Running second(folder.Path(), &credentials);
    EXPECT_EQ(ReadText(File()), firstText);
    EXPECT_EQ(DataContainers::UserDataSerializable(second.State().UserData), StoredIn(File()));
}

TEST_F(UserDataManagerTest, ADirectWriteReachesTheFileWithTheNextDispatchAndNoChangeWritesNothing) {
    Running run(folder.Path(), &credentials);
    run.manager.SetMostRecentlyCompletedChallenge("EP1_Meeting");
    EXPECT_EQ(StoredIn(File()).MostRecentlyCompletedChallenge, "");  // not yet
    run.app.Dispatch(Actions::SelectEpisodeAction("EP1"));              // any action
    EXPECT_EQ(StoredIn(File()).MostRecentlyCompletedChallenge, "EP1_Meeting");
    EXPECT_EQ(run.manager.SavesWritten(), 2);

    for (int i = 0; i < 5; ++i) run.app.Dispatch(Actions::SelectEpisodeAction("EP" + std::to_string(i)));
    EXPECT_EQ(run.manager.SavesWritten(), 2);  // nothing in the user data changed

    run.app.Dispatch(Actions::CompleteChallengeAction(1, 2));
    EXPECT_EQ(run.manager.SavesWritten(), 3);
    ASSERT_EQ(StoredIn(File()).LevelProgress.size(), 1u);
    EXPECT_FLOAT_EQ(StoredIn(File()).LevelProgress[0].Value(), 0.5f);
}

TEST_F(UserDataManagerTest, ALegacyPasswordMovesIntoTheCredentialStoreOnTheNextSave) {
    std::filesystem::copy_file(Vell::Testing::Fixture("userData_legacyPassword.json"), File());
    Captured log;
    Running run(folder.Path(), &credentials);
    EXPECT_EQ(run.State().UserData.Password, "legacy-secret-42");  // still there for the silent log-in
    EXPECT_EQ(StoredIn(File()).Password, "");
    EXPECT_EQ(credentials.Get(PasswordCredentialKey), "legacy-secret-42");
    EXPECT_EQ(StoredIn(File()).Username, "mika");
    EXPECT_EQ(ReadText(File()).find("legacy-secret-42"), std::string::npos);
    EXPECT_FALSE(log.Has("legacy-secret-42"));

    // The next run reads it from the credential store.
    Running next(folder.Path(), &credentials);
    EXPECT_EQ(next.State().UserData.Password, "legacy-secret-42");
}

TEST_F(UserDataManagerTest, LogInAndLogOutKeepThePasswordOnlyInTheCredentialStore) {
    Running run(folder.Path(), &credentials);
    run.app.Dispatch(Actions::LoginSucceededAction("Success", "mika", "pw-1"));
    EXPECT_EQ(credentials.Get(PasswordCredentialKey), "pw-1");
    EXPECT_EQ(StoredIn(File()).Username, "mika");
    EXPECT_EQ(StoredIn(File()).Password, "");

    // Only the password changes: still saved.
    run.app.Dispatch(Actions::LoginSucceededAction("Success", "mika", "pw-2"));
    EXPECT_EQ(credentials.Get(PasswordCredentialKey), "pw-2");

    run.app.Dispatch(Actions::LogoutUserAction());
    EXPECT_EQ(StoredIn(File()).Username, "");
    EXPECT_EQ(credentials.Get(PasswordCredentialKey), std::nullopt);
}

TEST_F(UserDataManagerTest, HasSeenLevelUnlockedAnimationClampsTheDifficulty) {
    Running run(folder.Path(), &credentials);
    struct Case {
        int difficulty;
        bool before;
        bool after;
    };
    const Case cases[] = {{0, false, false}, {1, false, true}, {7, false, true}, {-3, false, false}};
    for (const auto& c : cases) EXPECT_EQ(run.manager.HasSeenLevelUnlockedAnimation(4, c.difficulty), c.before);
    run.manager.SetChallengeRewardViewedForChallenge(4, 1);
    for (const auto& c : cases) {
        EXPECT_EQ(run.manager.HasSeenLevelUnlockedAnimation(4, c.difficulty), c.after) << c.difficulty;
    }
    EXPECT_FALSE(run.manager.HasSeenLevelUnlockedAnimation(5, 1));
    ASSERT_EQ(StoredIn(File()).ChallengeRewardsViewed.size(), 1u);
    EXPECT_EQ(StoredIn(File()).ChallengeRewardsViewed[0].Value(), (std::vector<bool>{false, true}));
}

TEST_F(UserDataManagerTest, WhatAFinishedChallengeTaughtIsDispatchedAndSaved) {
    Running run(folder.Path(), &credentials);
    DataContainers::DialogueData meet;
    meet.English = "meet";
    meet.Japanese = "a";
    DataContainers::DialogueData greet;
    greet.English = "greet";
    greet.Japanese = "b";
    run.manager.addDataToVocabLearnedList({meet, greet, meet});
    run.manager.AddNewSkills({"Introductions", "Small talk", "Introductions"});

    EXPECT_EQ(run.manager.VocabList().size(), 2u);
    ASSERT_EQ(run.manager.SkillList().size(), 2u);
    EXPECT_EQ(run.manager.SkillList()[0].ProgressValue, 100);
    const auto stored = StoredIn(File());
    EXPECT_EQ(stored.VocabData.size(), 2u);
    ASSERT_EQ(stored.SkillData.size(), 2u);
    EXPECT_EQ(stored.SkillData[1].HeaderText, "Small talk");

    run.manager.SettargetTOEICLevel(DataContainers::TargetTOEICLevel::TOEIC_730);
    run.manager.SetHasViewedTutorial(true);
    run.manager.SetEP_ChallengeStatus(DataContainers::MeetingStatus::Decide_now);
    EXPECT_EQ(run.State().UserData.TargetTOEICLevel, DataContainers::TargetTOEICLevel::TOEIC_730);
    run.app.Dispatch(Actions::SelectEpisodeAction("x"));
    EXPECT_EQ(StoredIn(File()).TargetTOEICLevel, 1);
    EXPECT_TRUE(StoredIn(File()).HasViewedTutorial);
    EXPECT_EQ(StoredIn(File()).MeetingStatus, 1);
}

TEST_F(UserDataManagerTest, EveryOperationNeedsTheStore) {
    auto expectMessage = [](auto&& call, const std::string& message) {
        try {
            call();
            ADD_FAILURE() << "expected: " << message;
        } catch (const std::logic_error& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    };
    UserDataManager noApp(nullptr, nullptr);
    expectMessage([&] { noApp.GetUserData(); }, "The app cannot be null");
    expectMessage([&] { noApp.Initialize(); }, "The app cannot be null");

    Store::App app(Store::AppReducers{}, Store::AppOptions{folder.Path(), &credentials});
    UserDataManager early(&app, nullptr);
    expectMessage([&] { early.GetUserData(); }, "The app store cannot be null");
    expectMessage([&] { early.addDataToVocabLearnedList({}); }, "The app store cannot be null");
    expectMessage([&] { early.AddNewSkills({}); }, "The app store cannot be null");
    expectMessage([&] { early.SetChallengeRewardViewedForChallenge(1, 0); }, "The app store cannot be null");
    expectMessage([&] { early.HasSeenLevelUnlockedAnimation(1, 0); }, "The app store cannot be null");
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(UserDataManagerTest, AFailedSaveIsLoggedKeptInMemoryAndRetriedUntilItSucceeds) {
    Running run(folder.Path(), &credentials);
    // A folder in the file's place: the rename fails even for root.
    std::filesystem::remove(File());
    std::filesystem::create_directories(File() / "blocker");
    Captured log;
    run.app.Dispatch(Actions::CompleteChallengeAction(3, 1));
    EXPECT_EQ(run.manager.SavesFailed(), 1);
    EXPECT_TRUE(log.Has(Engine::LogLevel::Error, "User data not saved"));
    EXPECT_TRUE(log.Has("kept in memory"));
    EXPECT_EQ(run.State().UserData.GetLevelProgress(3), 1.0f);

    run.app.Dispatch(Actions::SelectEpisodeAction("x"));  // no change, but the unsaved one is tried again
    EXPECT_EQ(run.manager.SavesFailed(), 2);

    std::filesystem::remove_all(File());
    run.app.Dispatch(Actions::SelectEpisodeAction("y"));
    EXPECT_EQ(run.manager.SavesFailed(), 2);
    ASSERT_EQ(StoredIn(File()).LevelProgress.size(), 1u);
    EXPECT_EQ(StoredIn(File()).LevelProgress[0].Key(), 3);
    const int written = run.manager.SavesWritten();
    run.app.Dispatch(Actions::SelectEpisodeAction("z"));
    EXPECT_EQ(run.manager.SavesWritten(), written);  // saved: no more retries
}

TEST_F(UserDataManagerTest, AReadOnlyFolderFailsTheSaveWithoutLosingTheFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions (the folder-in-the-way case covers it)";
    Running run(folder.Path(), &credentials);
    const std::string before = ReadText(File());
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    run.app.Dispatch(Actions::CompleteChallengeAction(3, 1));
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(run.manager.SavesFailed(), 1);
    EXPECT_EQ(ReadText(File()), before);
}

TEST_F(UserDataManagerTest, ATemporaryFileLeftByACrashBeforeTheRenameIsHarmless) {
    {
        Running run(folder.Path(), &credentials);
        run.app.Dispatch(Actions::CompleteChallengeAction(2, 1));
    }
    // A crash between writing the temporary file and renaming it leaves both.
    WriteText(folder / "userData.json.tmp", R"({"VocabData":[{"_eng)");
    Running next(folder.Path(), &credentials);
    EXPECT_EQ(next.State().UserData.GetLevelProgress(2), 1.0f);
    next.app.Dispatch(Actions::CompleteChallengeAction(5, 1));
    EXPECT_EQ(StoredIn(File()).LevelProgress.size(), 2u);
}

}  // namespace
