// The area reducers, run through App::CombineReducers on a plain State.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "store/App.h"
#include "store/actions/AnalyticsActions.h"
#include "store/actions/ChallengeActions.h"
#include "store/actions/EpisodeActions.h"
#include "store/actions/LoginActions.h"
#include "store/actions/NavigationActions.h"
#include "store/actions/SettingsActions.h"
#include "store/actions/UserDataActions.h"
#include "StoreTestSupport.h"

using namespace Vell;
using namespace Vell::Actions;
using Vell::DataContainers::Challenge;
using Vell::DataContainers::DialogueData;
using Vell::Store::State;

namespace {

// Holds one App that is never initialised and one State. The reducers work on the State passed to
// them, so no store or file is needed. Changes carry over from one Reduce to the next within a
// test, and each test starts with a fresh State.
class ReducersTest : public ::testing::Test {
protected:
    // Taking the action by value gives it a name and an address that stay valid for the whole
    // call, so tests can pass temporaries.
    template <class A>
    State& Reduce(A action) {
        return app.CombineReducers(state, &action);
    }
    void AddChallenges(std::initializer_list<int> ids) {
        for (int id : ids) state.Challenges.Add(id, Challenge(id, "C" + std::to_string(id), "Episode 1", "S", 3));
    }
    // The audio location is filled in so that a test can tell whether it gets carried over into
    // the vocabulary.
    static DialogueData Line(std::string english, std::string japanese) {
        DialogueData line;
        line.English = std::move(english);
        line.Japanese = std::move(japanese);
        line.AudioLocation = "EP1_Line";
        return line;
    }

    Store::App app;
    State state;
};

}  // namespace

TEST_F(ReducersTest, FreshStateHasItsInitialValues) {
    EXPECT_EQ(state.SelectedChallenge, -1);
    EXPECT_EQ(state.ChallengeIdJustUnlocked, -1);
    ASSERT_TRUE(state.TargetSceneName.has_value());  // empty, not absent
    EXPECT_EQ(*state.TargetSceneName, "");
    EXPECT_FALSE(state.TransitionType);
    EXPECT_FALSE(state.SelectedEpisode);
    EXPECT_FALSE(state.AnalyticsEvent);
    EXPECT_EQ(state.CurrentDifficultyLevel, 0);
    EXPECT_FALSE(state.UserData.Username);
}

TEST_F(ReducersTest, NullActionLeavesStateUntouched) {
    state.SelectedChallenge = 4;
    State& result = app.CombineReducers(state, nullptr);
    // The reducers change the State they are given and return that same object, not a copy.
    EXPECT_EQ(&result, &state);
    EXPECT_EQ(state.SelectedChallenge, 4);
}

TEST_F(ReducersTest, LoginActions) {
    Reduce(BeginLoginAction("Waiting..."));
    EXPECT_EQ(state.LoginData.DisplayText, "Waiting...");
    Reduce(LoginValidationFailed("Enter a password"));
    EXPECT_EQ(state.LoginData.ValidationMessage, "Enter a password");
    Reduce(LoginFailedAction("Login failed."));
    EXPECT_EQ(state.LoginData.DisplayText, "Login failed.");
    EXPECT_FALSE(state.LoginData.IsLoggedIn);

    // The message argument is ignored on success, where DisplayText becomes the fixed text
    // "Success".
    Reduce(LoginSucceededAction("whatever the message", "kenji", "secret"));
    EXPECT_TRUE(state.LoginData.IsLoggedIn);
    EXPECT_EQ(state.LoginData.DisplayText, "Success");
    EXPECT_EQ(state.UserData.Username, "kenji");
    EXPECT_EQ(state.UserData.Password, "secret");

    Reduce(LogoutUserAction());
    EXPECT_FALSE(state.LoginData.IsLoggedIn);
    // Logging out leaves an empty name, not an absent one as in a fresh State.
    EXPECT_EQ(state.UserData.Username, "");
    EXPECT_EQ(state.UserData.Password, "");

    Reduce(ForceLoginAction("someone"));
    EXPECT_TRUE(state.LoginData.IsLoggedIn);
    EXPECT_EQ(state.UserData.Username, "");  // not stored
}

TEST_F(ReducersTest, AddVocabLearnedSkipsSameEnglishAndJapanese) {
    Reduce(AddVocabLearned(Line("agenda", "議題")));
    Reduce(AddVocabLearned(Line("agenda", "議題")));
    ASSERT_EQ(state.UserData.VocabData.size(), 1u);
    EXPECT_EQ(state.UserData.VocabData[0].AudioLocation, "");  // the line's audio is not taken
    // English and Japanese together identify an entry, so the same English with another Japanese
    // text is added as a second one.
    Reduce(AddVocabLearned(Line("agenda", "予定表")));
    EXPECT_EQ(state.UserData.VocabData.size(), 2u);
}

TEST_F(ReducersTest, CompletingEveryLevelGivesExactlyOne) {
    // Summed in 32-bit floats, 12 twelfths miss 1 unless the last step is snapped.
    for (int levels : {1, 2, 3, 7, 10, 12, 13}) {
        // The level count doubles as the challenge id, so each round works on an entry of its own.
        // With 3 levels the progress goes to a third, two thirds and then exactly 1; the
        // comparison below allows no rounding error.
        for (int i = 0; i < levels; ++i) Reduce(CompleteChallengeAction(levels, levels));
        EXPECT_EQ(state.UserData.GetLevelProgress(levels), 1.0f) << levels << " levels";
    }
    EXPECT_TRUE(state.LastChallengeCompletedSuccesfully);
    Reduce(CompleteChallengeAction(99, 12));
    EXPECT_FLOAT_EQ(state.UserData.GetLevelProgress(99), 1.0f / 12.0f);
}

TEST_F(ReducersTest, CompleteChallengeWithoutLevelsIsRefused) {
    Testing::LogCapture log;
    // No share of progress can be worked out from 0 levels, so the action changes nothing:
    // challenge 7 gets no entry and the success flag stays down.
    Reduce(CompleteChallengeAction(7, 0));
    EXPECT_FALSE(state.UserData.LevelProgress.Contains(7));
    EXPECT_FALSE(state.LastChallengeCompletedSuccesfully);
    EXPECT_TRUE(log.Has(Engine::LogLevel::Error, "NumberOfDifficultyLevels 0"));
}

TEST_F(ReducersTest, UnlockAndRelockAllChallenges) {
    AddChallenges({1, 2, 3});
    // Only challenge 2 has an entry, so relocking takes it from 0.5 to 0 and creates none for 1.
    // Unlocking then writes 1 for each challenge in the catalogue, which is why three entries
    // exist at the end.
    state.UserData.LevelProgress.Set(2, 0.5f);
    Reduce(ReLockAllChallengesAction());
    EXPECT_FALSE(state.UserData.LevelProgress.Contains(1));  // never played: no entry made
    EXPECT_EQ(*state.UserData.LevelProgress.Find(2), 0.0f);
    Reduce(UnlockAllChallengesAction());
    for (int id : {1, 2, 3}) EXPECT_EQ(state.UserData.GetLevelProgress(id), 1.0f) << id;
    Reduce(ReLockAllChallengesAction());
    EXPECT_EQ(state.UserData.LevelProgress.Count(), 3u);  // entries remain
    for (int id : {1, 2, 3}) EXPECT_EQ(state.UserData.GetLevelProgress(id), 0.0f) << id;
}

// One row of the table: the percentage reached before the action runs, and the two flags expected
// after it.
struct UpdateCompletedCase {
    float percent;
    bool completed;
    bool withErrors;
};

class UpdateCompleted : public ::testing::TestWithParam<UpdateCompletedCase> {};

TEST_P(UpdateCompleted, FlagsFollowThePercentage) {
    Store::App app;
    State state;
    state.ContentUpdateStatus.PercentComplete = GetParam().percent;
    UpdateCompletedAction action;
    app.CombineReducers(state, &action);
    EXPECT_EQ(state.ContentUpdateStatus.ContentUpdateCompleted, GetParam().completed);
    EXPECT_EQ(state.ContentUpdateStatus.ContentUpdateCompletedWithErrors, GetParam().withErrors);
}

// At 0 percent neither flag is set, at 60 both are, and at 100 only the completed flag is. An
// update that stops partway therefore counts as completed with errors.
INSTANTIATE_TEST_SUITE_P(Settings, UpdateCompleted,
                         ::testing::Values(UpdateCompletedCase{0, false, false}, UpdateCompletedCase{60, true, true},
                                           UpdateCompletedCase{100, true, false}));

TEST_F(ReducersTest, ChallengeRewardViewedGrowsAndClamps) {
    // The list grows as far as the clamped index: 5 becomes 1, so a missing list turns into
    // {false, true}. The next call sets slot 0 and leaves slot 1 as it was.
    Reduce(SetChallengeRewardViewedForChallenge(9, 5));  // clamped to 1
    EXPECT_EQ(*state.UserData.ChallengeRewardsViewed.Find(9), (std::vector<bool>{false, true}));
    Reduce(SetChallengeRewardViewedForChallenge(9, -3));  // clamped to 0
    EXPECT_EQ(*state.UserData.ChallengeRewardsViewed.Find(9), (std::vector<bool>{true, true}));
    Reduce(SetChallengeRewardViewedForChallenge(10, 0));
    EXPECT_EQ(*state.UserData.ChallengeRewardsViewed.Find(10), std::vector<bool>{true});
}

TEST_F(ReducersTest, PercentCompleteFloorsTheFloatRatio) {
    std::vector<float> seen;
    for (int i = 0; i < 3; ++i) {
        Reduce(AudioFileDownloadedAction(3));
        seen.push_back(state.ContentUpdateStatus.PercentComplete);
    }
    // Each action adds one file to the count and carries the total. One of 3 is 33.3 percent and
    // two of 3 is 66.7, floored to 33 and 66; three of 3 gives exactly 100.
    EXPECT_EQ(seen, (std::vector<float>{33, 66, 100}));
    // The file still counts, taking the number from 3 to 4, but a total of 0 can't be divided by,
    // so the percentage stays at 100.
    Reduce(AudioFileDownloadedAction(0));  // no total: percentage unchanged
    EXPECT_EQ(state.ContentUpdateStatus.TotalFilesDownloaded, 4);
    EXPECT_EQ(state.ContentUpdateStatus.PercentComplete, 100);
}

TEST_F(ReducersTest, ChallengeDownloadedReplacesInPlaceOrAppends) {
    AddChallenges({1, 2});
    // Id 1 exists already, so the new challenge takes over its position, while 8 goes to the end.
    // Both count as downloaded files, and 2 of 4 makes 50 percent.
    Reduce(ChallengeDownloadedAction(Challenge(1, "New name", "Episode 1", "EP1_New", 2), 4));
    Reduce(ChallengeDownloadedAction(Challenge(8, "Downloaded", "Episode 3", "EP3_A", 1), 4));
    std::vector<int> order;
    for (const auto& [id, challenge] : state.Challenges) order.push_back(id);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 8}));
    EXPECT_EQ(state.Challenges.Find(1)->SceneName(), "EP1_New");
    EXPECT_EQ(state.ContentUpdateStatus.NumAssetBundlesOnDisk, 2);
    EXPECT_EQ(state.ContentUpdateStatus.TotalFilesDownloaded, 2);
    EXPECT_EQ(state.ContentUpdateStatus.PercentComplete, 50);
}

TEST_F(ReducersTest, SkillActions) {
    Reduce(AddNewSkill("Introductions", 50));
    Reduce(AddNewSkill("Small talk", 50));
    // The reducer finds the entry by its address. The pointer is taken after both skills are
    // added, because a further add could move the entries and leave it dangling.
    const auto* entry = &state.UserData.SkillData[1];
    Reduce(IncreaseSkillProgress(entry, 50));
    EXPECT_EQ(state.UserData.SkillData[1].ProgressValue, 100);
    EXPECT_EQ(state.UserData.SkillData[0].ProgressValue, 50);

    DataContainers::SkillData elsewhere("Small talk", 50);  // equal, but not the entry in the list
    Reduce(IncreaseSkillProgress(&elsewhere, 50));
    EXPECT_EQ(state.UserData.SkillData[1].ProgressValue, 100);
}

TEST_F(ReducersTest, SelectionAndUnlockFlags) {
    Reduce(SetCurrentChallengeAction(4, 2));
    EXPECT_EQ(state.SelectedChallenge, 4);
    EXPECT_EQ(state.CurrentDifficultyLevel, 2);
    Reduce(UnlockNextChallengeAction(5));
    // Raises the success flag before the reset below; without it the check that the flag is down
    // would also pass on an untouched State.
    Reduce(CompleteChallengeAction(4, 3));
    EXPECT_EQ(state.ChallengeIdJustUnlocked, 5);
    Reduce(ResetChallengeViewAnimationStatesAction());
    EXPECT_EQ(state.ChallengeIdJustUnlocked, -1);
    EXPECT_FALSE(state.LastChallengeCompletedSuccesfully);

    Reduce(SelectEpisodeAction("Episode 2"));
    EXPECT_EQ(state.SelectedEpisode, "Episode 2");
    Reduce(UnlockNextEpisodeAction());
    EXPECT_TRUE(state.EpisodeJustUnlocked);
    Reduce(ViewedEpisodeUnlockedEventAction());
    EXPECT_FALSE(state.EpisodeJustUnlocked);

    Reduce(SetEpChallengeStatusAction(DataContainers::MeetingStatus::Decide_now));
    EXPECT_EQ(state.UserData.MeetingStatus, DataContainers::MeetingStatus::Decide_now);
}

TEST_F(ReducersTest, SceneChangeCompletedLeavesTargetAbsent) {
    Reduce(ChangeSceneAction("EP1_Conversation1", std::nullopt));
    EXPECT_EQ(state.TargetSceneName, "EP1_Conversation1");
    EXPECT_FALSE(state.TransitionType);
    Reduce(ChangeSceneAction("Review", std::string("Fade")));
    EXPECT_EQ(state.TransitionType, "Fade");
    // Finishing a scene change makes the target absent, which differs from the empty string a
    // fresh State holds. Code that reads the target has to cope with both.
    Reduce(SceneChangeCompletedAction());
    EXPECT_FALSE(state.TargetSceneName.has_value());
    EXPECT_FALSE(state.TransitionType.has_value());
}

TEST_F(ReducersTest, AnalyticsEventIsSetAndConsumed) {
    Reduce(SendAnalyticsEventAction("CorrectWordsSpokenPercentage", Engine::Json{{"Percentage", 80}}));
    ASSERT_TRUE(state.AnalyticsEvent);
    EXPECT_EQ(state.AnalyticsEvent->EventName, "CorrectWordsSpokenPercentage");
    EXPECT_EQ(state.AnalyticsEvent->EventData["Percentage"], 80);
    // The event stays in the State until it is reported as consumed; clearing it keeps the same
    // event from being picked up again.
    Reduce(ConsumedAnalyticsEventAction());
    EXPECT_FALSE(state.AnalyticsEvent);
}

namespace {
// Writes down the requests in the order they arrive and does no downloading.
struct FakeDownloads : Store::IAssetBundleDownloadManager {
    std::vector<std::string> calls;
    void StartUpdateContent() override { calls.push_back("start"); }
    void CancelUpdateContent() override { calls.push_back("cancel"); }
    void DeleteAssetBundleDataFromDisk() override { calls.push_back("delete"); }
    bool downloadIsActive() const override { return false; }
};
}  // namespace

TEST(SettingsContentActions, GoToTheDownloadManagerWithoutChangingState) {
    FakeDownloads downloads;
    Store::AppReducers reducers;
    // The reducer gets a plain pointer to the fake, so downloads is declared first and outlives
    // the app. The first argument is null, so these three actions have to work without it.
    reducers.Settings = std::make_shared<Reducers::SettingsReducers>(nullptr, &downloads);
    Store::App app(reducers);
    State state;
    UpdateContentAction update;
    CancelContentUpdateAction cancel;
    ClearContentAction clear;
    app.CombineReducers(state, &update);
    app.CombineReducers(state, &cancel);
    app.CombineReducers(state, &clear);
    EXPECT_EQ(downloads.calls, (std::vector<std::string>{"start", "cancel", "delete"}));
    // Compared with default-built values, so a change to any compared field of the update status
    // or the user data would show.
    EXPECT_EQ(state.ContentUpdateStatus, DataContainers::ContentUpdateStatus{});
    EXPECT_EQ(state.UserData, DataContainers::UserData{});
}
