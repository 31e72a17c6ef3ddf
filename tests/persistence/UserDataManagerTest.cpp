/*
 * Runs a real app and user data manager on a temporary folder and checks what reaches
 * userData.json. A dispatch changes the state, the manager then looks for changes and hands a save
 * to a background writer, and Flush waits for that write and takes in its result. Values set
 * directly on the state therefore wait for the next dispatch, and a failed save is kept in memory
 * and tried again with a later one. The password goes to the credential store instead of the file.
 * The app has to be initialized before the manager is used, since the manager works on the app's
 * store.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <functional>
#include <memory>
#include <thread>

#include "PersistenceSupport.h"
#include "engine/core/World.h"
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

// The call runs while globals are initialized, hence before the tests start. GoogleTest takes
// ownership of the environment, so nothing here deletes it, and the variable exists only to make
// the call happen.
[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new Vell::Testing::SourceResources);

// Reads the file as it is at this moment, without waiting for a queued save. Callers that need the
// newest state have to make sure first that the write is done.
DataContainers::UserDataSerializable StoredIn(const std::filesystem::path& file) {
    return DataContainers::ParseUserData(ReadText(file)).Stored;
}

// An app on a temporary data folder with a user data manager, as the start-up wiring makes them.
struct Running {
    explicit Running(const std::filesystem::path& folder, DataContainers::ICredentialStore* credentials)
        : app(Store::AppReducers{}, Store::AppOptions{folder, credentials}), manager(&app, nullptr) {
        // The store exists only once the app is initialized, and the manager needs it, so this
        // order cannot be swapped.
        app.Initialize();
        manager.Initialize();
    }
    Store::State& State() { return app.Store()->GetState(); }
    // The file once every queued save has reached the disk.
    DataContainers::UserDataSerializable Saved() {
        // Without the wait, the file could still be the one from before the last change.
        manager.Flush();
        return StoredIn(app.UserDataPath());
    }
    // Declared before the manager, so it is built first and destroyed last; the manager holds a
    // pointer to it for its whole life.
    Store::App app;
    UserDataManager manager;
};

class UserDataManagerTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return folder / "userData.json"; }
    Vell::Testing::Folder folder;
    // Shared by the runs a test starts one after another, so a password stored by the first can be
    // found by the next.
    InMemoryCredentialStore credentials;
};

TEST_F(UserDataManagerTest, FirstStartWritesTheBuiltInDefaultAndASecondStartReadsItBackUnchanged) {
    ASSERT_FALSE(std::filesystem::exists(File()));
    std::string firstText;
    {
        // The inner scope ends this run before the second one opens the same folder.
        Running run(folder.Path(), &credentials);
        run.manager.Flush();
        ASSERT_TRUE(std::filesystem::exists(File()));
        EXPECT_EQ(run.manager.SavesWritten(), 1);
        // The resource goes through the same parser as the file, so values are compared and the
        // layout of the text does not matter.
        auto builtIn = DataContainers::ParseUserData(*Engine::Resources::ReadText("JsonFiles/userData")).Stored;
        EXPECT_EQ(run.Saved(), builtIn);
        firstText = ReadText(File());
    }
    Running second(folder.Path(), &credentials);
    // Loading and then saving must be a round trip: the state converts back to what is stored, and
    // the text below stays the same byte for byte.
    EXPECT_EQ(DataContainers::UserDataSerializable(second.State().UserData), second.Saved());
    EXPECT_EQ(ReadText(File()), firstText);
}

TEST_F(UserDataManagerTest, ADirectWriteReachesTheFileWithTheNextDispatchAndNoChangeWritesNothing) {
    Running run(folder.Path(), &credentials);
    // The setter changes the state without a dispatch, so the manager has no occasion to save yet.
    run.manager.SetMostRecentlyCompletedChallenge("EP1_Meeting");
    EXPECT_EQ(run.Saved().MostRecentlyCompletedChallenge, "");  // not yet
    run.app.Dispatch(Actions::SelectEpisodeAction("EP1"));              // any action
    EXPECT_EQ(run.Saved().MostRecentlyCompletedChallenge, "EP1_Meeting");
    // Save 1 was made at start-up, and save 2 came with the dispatch that picked up the direct
    // write.
    EXPECT_EQ(run.manager.SavesWritten(), 2);

    for (int i = 0; i < 5; ++i) run.app.Dispatch(Actions::SelectEpisodeAction("EP" + std::to_string(i)));
    run.manager.Flush();
    EXPECT_EQ(run.manager.SavesWritten(), 2);  // nothing in the user data changed

    run.app.Dispatch(Actions::CompleteChallengeAction(1, 2));
    run.manager.Flush();
    EXPECT_EQ(run.manager.SavesWritten(), 3);
    ASSERT_EQ(run.Saved().LevelProgress.size(), 1u);
    // One completion with a second argument of 2 gives 0.5; the later tests pass 1 and get 1.0.
    EXPECT_FLOAT_EQ(run.Saved().LevelProgress[0].Value(), 0.5f);
}

TEST_F(UserDataManagerTest, ALegacyPasswordMovesIntoTheCredentialStoreOnTheNextSave) {
    std::filesystem::copy_file(Vell::Testing::Fixture("userData_legacyPassword.json"), File());
    Captured log;
    Running run(folder.Path(), &credentials);
    EXPECT_EQ(run.State().UserData.Password, "legacy-secret-42");  // still there for the silent log-in
    // The state still has the password while the file does not: it is taken out on the way to the
    // disk, not from the running app.
    EXPECT_EQ(run.Saved().Password, "");
    EXPECT_EQ(credentials.Get(PasswordCredentialKey), "legacy-secret-42");
    EXPECT_EQ(run.Saved().Username, "mika");
    EXPECT_EQ(ReadText(File()).find("legacy-secret-42"), std::string::npos);
    EXPECT_FALSE(log.Has("legacy-secret-42"));

    // The next run reads it from the credential store.
    Running next(folder.Path(), &credentials);
    EXPECT_EQ(next.State().UserData.Password, "legacy-secret-42");
}

TEST_F(UserDataManagerTest, LogInAndLogOutKeepThePasswordOnlyInTheCredentialStore) {
    Running run(folder.Path(), &credentials);
    run.app.Dispatch(Actions::LoginSucceededAction("Success", "mika", "pw-1"));
    // Checked without a flush, because the password is stored during the dispatch and not by the
    // background writer.
    EXPECT_EQ(credentials.Get(PasswordCredentialKey), "pw-1");
    EXPECT_EQ(run.Saved().Username, "mika");
    EXPECT_EQ(run.Saved().Password, "");

    // Only the password changes: still saved.
    run.app.Dispatch(Actions::LoginSucceededAction("Success", "mika", "pw-2"));
    // The file holds no password, so its contents are the same for both log-ins. Looking for
    // changes in the stored data alone would miss this one.
    EXPECT_EQ(credentials.Get(PasswordCredentialKey), "pw-2");

    run.app.Dispatch(Actions::LogoutUserAction());
    EXPECT_EQ(run.Saved().Username, "");
    // Logging out has to delete the stored password as well, or the next start would find it
    // again.
    EXPECT_EQ(credentials.Get(PasswordCredentialKey), std::nullopt);
}

TEST_F(UserDataManagerTest, HasSeenLevelUnlockedAnimationClampsTheDifficulty) {
    Running run(folder.Path(), &credentials);
    struct Case {
        int difficulty;
        bool before;
        bool after;
    };
    // The difficulty is limited to 0 and 1. After index 1 is marked as viewed, 7 is taken as 1 and
    // gives true, while -3 is taken as 0 and gives false like 0 itself.
    const Case cases[] = {{0, false, false}, {1, false, true}, {7, false, true}, {-3, false, false}};
    for (const auto& c : cases) EXPECT_EQ(run.manager.HasSeenLevelUnlockedAnimation(4, c.difficulty), c.before);
    run.manager.SetChallengeRewardViewedForChallenge(4, 1);
    for (const auto& c : cases) {
        EXPECT_EQ(run.manager.HasSeenLevelUnlockedAnimation(4, c.difficulty), c.after) << c.difficulty;
    }
    EXPECT_FALSE(run.manager.HasSeenLevelUnlockedAnimation(5, 1));
    ASSERT_EQ(run.Saved().ChallengeRewardsViewed.size(), 1u);
    // Marking index 1 also creates the entry for index 0 in front of it, as false.
    EXPECT_EQ(run.Saved().ChallengeRewardsViewed[0].Value(), (std::vector<bool>{false, true}));
}

TEST_F(UserDataManagerTest, WhatAFinishedChallengeTaughtIsDispatchedAndSaved) {
    Running run(folder.Path(), &credentials);
    DataContainers::DialogueData meet;
    meet.English = "meet";
    meet.Japanese = "a";
    DataContainers::DialogueData greet;
    greet.English = "greet";
    greet.Japanese = "b";
    // Three entries go in and two come out, because the second "meet" is dropped; the repeated
    // skill name below is treated the same way.
    run.manager.addDataToVocabLearnedList({meet, greet, meet});
    run.manager.AddNewSkills({"Introductions", "Small talk", "Introductions"});

    EXPECT_EQ(run.manager.VocabList().size(), 2u);
    ASSERT_EQ(run.manager.SkillList().size(), 2u);
    // The call passed names only, so the 100 is filled in on the way to the state.
    EXPECT_EQ(run.manager.SkillList()[0].ProgressValue, 100);
    const auto stored = run.Saved();
    EXPECT_EQ(stored.VocabData.size(), 2u);
    ASSERT_EQ(stored.SkillData.size(), 2u);
    EXPECT_EQ(stored.SkillData[1].HeaderText, "Small talk");

    // This value and the two set after it go into the state at once; the dispatch of an unrelated
    // action further down gives the manager its chance to save them.
    run.manager.SettargetTOEICLevel(DataContainers::TargetTOEICLevel::TOEIC_730);
    run.manager.SetHasViewedTutorial(true);
    run.manager.SetEP_ChallengeStatus(DataContainers::MeetingStatus::Decide_now);
    EXPECT_EQ(run.State().UserData.TargetTOEICLevel, DataContainers::TargetTOEICLevel::TOEIC_730);
    run.app.Dispatch(Actions::SelectEpisodeAction("x"));
    // The enum is stored as a number, here 1 for TOEIC_730; the meeting status below is likewise 1
    // for Decide_now.
    EXPECT_EQ(run.Saved().TargetTOEICLevel, 1);
    EXPECT_TRUE(run.Saved().HasViewedTutorial);
    EXPECT_EQ(run.Saved().MeetingStatus, 1);
}

TEST_F(UserDataManagerTest, EveryOperationNeedsTheStore) {
    // Expects a logic_error with exactly this text. A call that returns normally is recorded as a
    // failure, but the calls after it still run.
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

    // Left uninitialized on purpose: the app exists but its store does not, which gives the second
    // message instead of the first.
    Store::App app(Store::AppReducers{}, Store::AppOptions{folder.Path(), &credentials});
    UserDataManager early(&app, nullptr);
    expectMessage([&] { early.GetUserData(); }, "The app store cannot be null");
    expectMessage([&] { early.addDataToVocabLearnedList({}); }, "The app store cannot be null");
    expectMessage([&] { early.AddNewSkills({}); }, "The app store cannot be null");
    expectMessage([&] { early.SetChallengeRewardViewedForChallenge(1, 0); }, "The app store cannot be null");
    expectMessage([&] { early.HasSeenLevelUnlockedAnimation(1, 0); }, "The app store cannot be null");
    // A rejected call must not have left a file behind.
    EXPECT_FALSE(std::filesystem::exists(File()));
}

// Ways a write fails, each undone again by restore().
struct WriteFailure {
    const char* name;
    bool oldFileKept;  // whether the failure leaves the previous file in place
    std::function<bool(const std::filesystem::path& folder)> fail;  // false: cannot be set up here (skip)
    // Also called when fail returned false, so it has to cope with a failure that was never set
    // up.
    std::function<void(const std::filesystem::path& folder)> restore;
};

const WriteFailure writeFailures[] = {
    {"a folder in the file's place (the rename fails, even for root)", false,
     [](const std::filesystem::path& folder) {
         std::filesystem::remove(folder / "userData.json");
         // The inner folder keeps the directory from being empty, so it could not be cleared away
         // by a plain remove either.
         std::filesystem::create_directories(folder / "userData.json" / "blocker");
         return true;
     },
     [](const std::filesystem::path& folder) { std::filesystem::remove_all(folder / "userData.json"); }},
    {"a read-only folder", true,
     [](const std::filesystem::path& folder) {
         if (::geteuid() == 0) return false;  // root ignores folder permissions
         // Without the write permission no temporary file can be created beside the old one. Read
         // and execute stay, so the old file can still be opened for the comparison.
         std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
         return true;
     },
     [](const std::filesystem::path& folder) {
         std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
     }},
    {"full storage (a file size limit of 16 bytes)", true,
     [](const std::filesystem::path&) {
         ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of ending the process
         // Only the soft limit is lowered. A process without privileges cannot raise its hard
         // limit again, so lowering that one too would make the restore fail.
         const rlimit small{16, RLIM_INFINITY};
         return ::setrlimit(RLIMIT_FSIZE, &small) == 0;
     },
     [](const std::filesystem::path&) {
         // The limit applies to the whole process, so it has to be lifted before the later cases
         // write their own files.
         const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
         ::setrlimit(RLIMIT_FSIZE, &none);
         ::signal(SIGXFSZ, SIG_DFL);
     }},
};

TEST_F(UserDataManagerTest, AFailedWriteIsLoggedKeptInMemoryAndRetriedUntilItSucceeds) {
    for (const auto& failure : writeFailures) {
        SCOPED_TRACE(failure.name);
        Vell::Testing::Folder data;
        Running run(data.Path(), &credentials);
        // The start-up save has to be finished before the failure is set up, or it could fail as
        // well and spoil the counts below.
        run.manager.Flush();
        const std::string before = ReadText(data / "userData.json");
        if (!failure.fail(data.Path())) {
            failure.restore(data.Path());
            continue;
        }
        Captured log;
        run.app.Dispatch(Actions::CompleteChallengeAction(3, 1));
        run.manager.Flush();
        EXPECT_EQ(run.manager.SavesFailed(), 1);
        EXPECT_TRUE(log.Has(Engine::LogLevel::Error, "User data not saved"));
        EXPECT_TRUE(log.Has("kept in memory"));
        // The failed write does not roll the state back; the progress is still there to be saved
        // later.
        EXPECT_EQ(run.State().UserData.GetLevelProgress(3), 1.0f);

        run.app.Dispatch(Actions::SelectEpisodeAction("x"));  // no change, but the unsaved one is tried again
        run.manager.Flush();
        EXPECT_EQ(run.manager.SavesFailed(), 2);
        failure.restore(data.Path());
        // The first kind of failure deletes the old file itself, so there is nothing to compare in
        // that case.
        if (failure.oldFileKept) {
            EXPECT_EQ(ReadText(data / "userData.json"), before);
        }

        // This action changes no user data either, so the progress found in the file can only come
        // from the save held back since the first failure.
        run.app.Dispatch(Actions::SelectEpisodeAction("y"));
        ASSERT_EQ(run.Saved().LevelProgress.size(), 1u);
        EXPECT_EQ(run.Saved().LevelProgress[0].Key(), 3);
        EXPECT_EQ(run.manager.SavesFailed(), 2);
        const int written = run.manager.SavesWritten();
        run.app.Dispatch(Actions::SelectEpisodeAction("z"));
        run.manager.Flush();
        // Once a save has succeeded nothing is pending any more, and a dispatch without a change
        // writes nothing again.
        EXPECT_EQ(run.manager.SavesWritten(), written);  // saved: no more retries
    }
}

TEST_F(UserDataManagerTest, AFailureReportArrivesThroughTheWorldsMessageQueue) {
    Engine::World world;
    Store::App app(Store::AppReducers{}, Store::AppOptions{folder.Path(), &credentials});
    app.Initialize();
    // Given a world, the manager gets the writer's result as a message in the world's queue and
    // handles it when the world steps.
    UserDataManager manager(&app, nullptr, &world);
    manager.Initialize();
    // The first write must be over before the file is swapped for a folder; otherwise it could
    // recreate the file or be counted as a failure itself.
    manager.Flush();
    std::filesystem::remove(File());
    std::filesystem::create_directories(File() / "blocker");
    Captured log;
    app.Dispatch(Actions::CompleteChallengeAction(3, 1));
    // Waiting for the write without handling its report: only the queue carries it.
    while (world.Messages().Pending() == 0) std::this_thread::yield();
    // The write has already failed, but its report is still waiting in the queue, so neither the
    // counter nor the log may show it yet.
    EXPECT_EQ(manager.SavesFailed(), 0);
    world.Step(1.0 / 60);
    EXPECT_EQ(manager.SavesFailed(), 1);
    EXPECT_TRUE(log.Has(Engine::LogLevel::Error, "User data not saved"));
}

TEST_F(UserDataManagerTest, QuittingRightAfterAChangeLeavesTheChangeOnDisk) {
    struct Case {
        const char* name;
        bool appGoesFirst;  // the app torn down before the manager, as a container may do
    };
    for (const Case c : {Case{"manager, then app", false}, Case{"app, then manager", true}}) {
        SCOPED_TRACE(c.name);
        Vell::Testing::Folder data;
        {
            auto app = std::make_unique<Store::App>(Store::AppReducers{}, Store::AppOptions{data.Path(), &credentials});
            app->Initialize();
            auto manager = std::make_unique<UserDataManager>(app.get(), nullptr);
            manager->Initialize();
            // No flush follows, so the teardown alone has to bring this change to the disk.
            app->Dispatch(Actions::CompleteChallengeAction(7, 1));  // the learner just finished a challenge
            if (c.appGoesFirst) {
                // The manager is now torn down after the app it was given is gone, and the change
                // still has to be in the file afterwards.
                app.reset();
                manager.reset();
            } else {
                manager.reset();
                app.reset();
            }
        }
        const auto stored = StoredIn(data / "userData.json");
        ASSERT_EQ(stored.LevelProgress.size(), 1u);
        EXPECT_EQ(stored.LevelProgress[0].Key(), 7);
        EXPECT_EQ(stored.LevelProgress[0].Value(), 1.0f);
    }
}

TEST_F(UserDataManagerTest, ABurstOfChangesEndsWithTheLastOnDisk) {
    Running run(folder.Path(), &credentials);
    run.manager.Flush();
    const int before = run.manager.SavesWritten();
    constexpr int burst = 50;
    for (int i = 1; i <= burst; ++i) run.app.Dispatch(Actions::AddNewSkill("Skill " + std::to_string(i), i));
    const auto saved = run.Saved();
    // Each dispatch adds one skill, so a complete last save holds all 50, with the newest at the
    // end.
    ASSERT_EQ(saved.SkillData.size(), static_cast<std::size_t>(burst));
    EXPECT_EQ(saved.SkillData.back().HeaderText, "Skill 50");
    // Only a lower bound, because changes that arrive while a write is running may share a save;
    // how many writes the burst takes depends on timing.
    EXPECT_GE(run.manager.SavesWritten(), before + 1);
}

TEST_F(UserDataManagerTest, ASceneChangeWaitsForThePendingWrite) {
    Vell::Testing::Folder scenes;
    WriteText(scenes / "Scenes" / "Next.json", R"({"objects": []})");
    // The scene loader looks the scene up among the resource roots, so the temporary folder has to
    // be one of them.
    Engine::Resources::AddRoot(scenes.Path());
    {
        Engine::World world;
        Store::App app(Store::AppReducers{}, Store::AppOptions{folder.Path(), &credentials});
        app.Initialize();
        UserDataManager manager(&app, nullptr, &world);
        manager.Initialize();
        // Every round completes another level, so the file must hold as many entries as rounds
        // have run. In round 3, a scene change that did not wait could leave only 2.
        for (int round = 1; round <= 5; ++round) {
            app.Dispatch(Actions::CompleteChallengeAction(round, 1));
            std::string error;
            // The test calls no Flush; loading the scene is what has to wait for the write queued
            // just above.
            ASSERT_TRUE(world.LoadSceneNow("Next", &error)) << error;
            // Read before anything else waits for the writer.
            EXPECT_EQ(StoredIn(File()).LevelProgress.size(), static_cast<std::size_t>(round)) << "round " << round;
        }
    }
    // The roots are shared by the whole process, and the temporary folder disappears at the end of
    // this test.
    Engine::Resources::SetRoot(VELL_SOURCE_RESOURCES);
}

TEST_F(UserDataManagerTest, ATemporaryFileLeftByACrashBeforeTheRenameIsHarmless) {
    {
        Running run(folder.Path(), &credentials);
        run.app.Dispatch(Actions::CompleteChallengeAction(2, 1));
    }
    // A crash between writing the temporary file and renaming it leaves both.
    WriteText(folder / "userData.json.tmp", R"({"VocabData":[{"_eng)");
    Running next(folder.Path(), &credentials);
    // The progress comes from the complete file; the cut-off temporary one beside it plays no part
    // in loading.
    EXPECT_EQ(next.State().UserData.GetLevelProgress(2), 1.0f);
    next.app.Dispatch(Actions::CompleteChallengeAction(5, 1));
    // The new save must also get past the leftover temporary file. Levels 2 and 5 make the two
    // entries.
    EXPECT_EQ(next.Saved().LevelProgress.size(), 2u);
}

}  // namespace
