/*
 * Checks what happens when a challenge is completed: the local progress and unlock, the reports to
 * the backend, and the handling of their replies. A completion that brings a challenge to full
 * progress sends a my-teams request and three progress updates, and a successful my-teams reply
 * then triggers the leaderboard score. Tests script replies before the completion that is to
 * receive them, and nothing is answered until DeliverAll runs, so requests can be inspected while
 * still pending. The percentage calculation is also tested on its own, against a hand-built state.
 */
#include <gtest/gtest.h>

#include "ScriptedBackend.h"
#include "ThunkHarness.h"
#include "store/actions/ChallengeActions.h"
#include "store/actions/EpisodeActions.h"
#include "store/actions/UserDataActions.h"
#include "store/thunks/UserDataActionCreators.h"

using namespace Vell;
using namespace Vell::Actions;
using Vell::Engine::LogLevel;
using Vell::Testing::Catalogue;
using Vell::Testing::Lines;
using Vell::Testing::ScriptedBackend;
using Vell::Testing::ThunkHarness;

namespace {

Backend::LogEventReply Ok() { return {}; }
Backend::LogEventReply Failed(const std::string& json) {
    Backend::LogEventReply reply;
    reply.HasErrors = true;
    reply.JSONString = json;
    return reply;
}
// The teams differ in type alone, since that is the value the score request carries.
Backend::GetMyTeamsReply Teams(std::vector<std::string> types) {
    Backend::GetMyTeamsReply reply;
    for (auto& type : types) reply.Teams.push_back({"id", "name", type});
    return reply;
}

struct PercentCase {
    int inTable;
    int online;
    int completed;
    std::int64_t percent;
};

// The catalogue is the divisor unless more packages are online than it holds; then both are added,
// so 10 and 20 give 3 / 30 = 10. Halves go to the even neighbour: 12.5 becomes 12 and 37.5 becomes
// 38. An empty catalogue with nothing online gives 0 and no division by zero.
TEST(PercentComplete, CompletedOverTheCatalogueOrTheCatalogueAndTheOnlinePackages) {
    const PercentCase cases[] = {
        {10, 0, 3, 30},
        {10, 20, 3, 10},  // 3 of 30
        {8, 0, 1, 12},    // 12.5 rounds to even
        {8, 0, 3, 38},    // 37.5 rounds to even
        {8, 0, 5, 62},    // 62.5 rounds to even
        {10, 10, 3, 30},  // not fewer than online: the catalogue alone
        {3, 0, 3, 100},
        {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Store::State state;
        for (int id = 1; id <= c.inTable; ++id) {
            state.Challenges.Add(id, DataContainers::Challenge(id, "c", "EP", "S", 1));
            if (id <= c.completed) state.UserData.LevelProgress.Set(id, 1.0f);
        }
        state.UserData.LevelProgress.Set(99, 1.0f);  // a completed id outside the catalogue does not count
        state.UserData.NumAssetBundlesOnline = c.online;
        EXPECT_EQ(UserDataActionCreators::PercentComplete(state), c.percent)
            << c.completed << " of " << c.inTable << " with " << c.online << " online";
    }
}

// The catalogue gives EP1 a three-level challenge 1 and a one-level challenge 2, and EP2 a single
// challenge 3. That is enough to reach both kinds of unlock, the next challenge and the next
// episode.
class CompleteChallenge : public ::testing::Test {
protected:
    CompleteChallenge() : harness(Catalogue({{1, "EP1", 3}, {2, "EP1", 1}, {3, "EP2", 1}})) {}

    // Each call adds 1 / levels to the progress, so a challenge with three levels takes three
    // calls before it reports anything.
    void Complete(int id, int levels) {
        harness.Dispatch(UserDataActionCreators::CreateCompleteChallengeAction(id, levels, &backend));
    }
    // The fallbacks here and in Val turn a missing attribute into a failed comparison instead of a
    // read from an empty optional.
    static std::string Path(const Backend::LogEventRequest& request) { return request.GetString("PATH").value_or(""); }
    static std::int64_t Val(const Backend::LogEventRequest& request) { return request.GetInt("VAL").value_or(-1); }

    // Declared before the harness so that it is destroyed after it: the thunks are handed a
    // pointer to this backend.
    ScriptedBackend backend;
    ThunkHarness harness;
    Lines log;
};

TEST_F(CompleteChallenge, ThreeCompletionsOfAThreeLevelChallengeThenNothing) {
    Complete(1, 3);
    EXPECT_TRUE(harness.SawExactly<CompleteChallengeAction>());
    Complete(1, 3);
    EXPECT_TRUE((harness.SawExactly<CompleteChallengeAction, CompleteChallengeAction>()));
    // Progress below 1.0 stays local: at 1/3 and 2/3 no request of either kind goes out.
    EXPECT_TRUE(backend.LogEvents.empty());
    EXPECT_TRUE(backend.MyTeamsRequests.empty());
    EXPECT_FLOAT_EQ(harness.State().UserData.GetLevelProgress(1), 2.0f / 3.0f);

    // Drops the recorded actions but not the state, so the next call continues from 2/3 and its
    // own two actions can be checked alone.
    harness.Clear();
    Complete(1, 3);
    // Compared without tolerance, unlike the 2/3 above: a finished challenge has to hold exactly
    // 1.0.
    EXPECT_EQ(harness.State().UserData.GetLevelProgress(1), 1.0f);
    EXPECT_TRUE((harness.SawExactly<CompleteChallengeAction, UnlockNextChallengeAction>()));
    EXPECT_EQ(harness.State().ChallengeIdJustUnlocked, 2);
    EXPECT_TRUE(harness.State().LastChallengeCompletedSuccesfully);

    // 1 of 3 completed: 33. My-teams first, then three durable progress updates.
    ASSERT_EQ(backend.MyTeamsRequests.size(), 1u);
    EXPECT_TRUE(backend.MyTeamsRequests[0].Durable);
    ASSERT_EQ(backend.LogEvents.size(), 3u);
    for (const auto& event : backend.LogEvents) {
        EXPECT_EQ(event.EventKey, "PROGRESS_UPDATE");
        EXPECT_TRUE(event.Durable);
    }
    EXPECT_EQ(Path(backend.LogEvents[0]), "HighestChallengeCompleted500");
    // The value is the id of the completed challenge, whereas the two updates after it carry the
    // percentage, 1 / 3 = 33.3 rounded to 33.
    EXPECT_EQ(Val(backend.LogEvents[0]), 1);
    EXPECT_EQ(Path(backend.LogEvents[1]), "overallPercentageComplete");
    EXPECT_EQ(Val(backend.LogEvents[1]), 33);
    EXPECT_EQ(Path(backend.LogEvents[2]), "overallPercentageComplete500");
    EXPECT_EQ(Val(backend.LogEvents[2]), 33);
    EXPECT_TRUE(log.HasExactly(LogLevel::Info, "state.Challenges.Count() 3"));
    EXPECT_TRUE(log.HasExactly(LogLevel::Info, "Total challenges: 3"));
    EXPECT_TRUE(log.HasExactly(LogLevel::Info, "percentComplete: 33"));

    // The leaderboard score follows the my-teams reply.
    backend.ScriptMyTeams(Teams({}));
    backend.ScriptLogEvent(Ok());
    backend.ScriptLogEvent(Ok());
    backend.ScriptLogEvent(Ok());
    backend.ScriptLogEvent(Ok());
    // With replies scripted, a repeated report could run on to the score request; the unchanged
    // request counts below show that none is started.
    backend.SetAnswerAtOnce(true);
    harness.Clear();
    Complete(1, 3);  // a fourth completion does nothing at all
    EXPECT_TRUE(harness.Dispatched.empty());
    EXPECT_EQ(harness.Notifications, 0);
    EXPECT_EQ(backend.MyTeamsRequests.size(), 1u);
    EXPECT_EQ(backend.LogEvents.size(), 3u);
    EXPECT_EQ(harness.State().UserData.GetLevelProgress(1), 1.0f);
}

// When there are several teams the last one in the reply wins, and an empty list falls back to the
// literal teamtype. One of two challenges completed gives 50, the number seen both in the score
// and in the logged percentage.
TEST_F(CompleteChallenge, LeaderboardScoreCarriesTheLastTeamTypeOrTheDefault) {
    struct Case {
        std::vector<std::string> teams;
        std::string teamType;
    };
    const Case cases[] = {{{}, "teamtype"}, {{"A"}, "A"}, {{"A", "B"}, "B"}};
    for (const auto& c : cases) {
        // Backend, store and log capture are made anew for each case, so requests and line counts
        // do not carry over to the next.
        ScriptedBackend scripted;
        ThunkHarness one(Catalogue({{5, "EP1", 1}, {6, "EP1", 1}}));
        Lines lines;
        scripted.ScriptMyTeams(Teams(c.teams));
        // Three replies are for the progress updates and the fourth is for the score.
        for (int i = 0; i < 4; ++i) scripted.ScriptLogEvent(Ok());
        one.Dispatch(UserDataActionCreators::CreateCompleteChallengeAction(5, 1, &scripted));
        scripted.DeliverAll();  // my-teams and the progress replies; the score request goes out now
        ASSERT_EQ(scripted.LogEvents.size(), 4u);
        const auto& score = scripted.LogEvents[3];
        EXPECT_EQ(score.EventKey, "LEADERBOARD_UPDATE");
        EXPECT_TRUE(score.Durable);
        EXPECT_EQ(score.GetInt("SCORER"), 50);
        EXPECT_EQ(score.GetString("TEAM_TYPE"), c.teamType);
        // The score request was created during the first delivery, so it takes a second one to
        // answer it and produce the LEADERBOARD_UPDATED line.
        scripted.DeliverAll();
        EXPECT_TRUE(lines.HasExactly(LogLevel::Info, "LEADERBOARD_UPDATED. Score: 50Team type: " + c.teamType));
        // One line is logged for each team, and the final score line contains the same text once
        // more: teams A and B give 3.
        EXPECT_EQ(lines.Count("Team type: "), static_cast<int>(c.teams.size()) + 1);
        EXPECT_TRUE(lines.HasExactly(LogLevel::Info, "Updated HighestChallengeCompleted! level: 500 ID: 5"));
        EXPECT_TRUE(lines.HasExactly(LogLevel::Info, "Updated PERCENT COMPLETE:  50 for TOEIC 500"));
    }
}

// Challenge 1 is set to full beforehand, so completing 2 leaves nothing open in EP1. The episode
// is then unlocked instead of a challenge, and the unlocked challenge id stays at -1.
TEST_F(CompleteChallenge, CompletingTheLastOpenChallengeOfAnEpisodeUnlocksTheNextEpisode) {
    harness.MutableState().UserData.LevelProgress.Set(1, 1.0f);
    Complete(2, 1);
    EXPECT_TRUE((harness.SawExactly<CompleteChallengeAction, UnlockNextEpisodeAction>()));
    EXPECT_TRUE(harness.State().EpisodeJustUnlocked);
    EXPECT_EQ(harness.State().ChallengeIdJustUnlocked, -1);
}

// The search covers the whole episode and not just later ids, so completing 2 leads back to 1.
TEST_F(CompleteChallenge, AnEarlierOpenChallengeOfTheEpisodeIsTheOneUnlocked) {
    Complete(2, 1);  // challenge 1 of the same episode is still open
    EXPECT_TRUE((harness.SawExactly<CompleteChallengeAction, UnlockNextChallengeAction>()));
    EXPECT_EQ(harness.State().ChallengeIdJustUnlocked, 1);
}

// All four requests fail, yet the failure counter ends at 1 because the third progress update
// alone raises it. The path suffix follows the target level, 730 here where the other tests see
// 500.
TEST_F(CompleteChallenge, ReplyErrorsAreLoggedAndOnlyThePerLevelUploadCountsFailures) {
    harness.MutableState().UserData.TargetTOEICLevel = DataContainers::TargetTOEICLevel::TOEIC_730;
    Backend::GetMyTeamsReply teamsFailed;
    teamsFailed.HasErrors = true;
    teamsFailed.JSONString = R"({"error":"teams"})";
    backend.ScriptMyTeams(teamsFailed);
    // Replies are matched to requests in order: highest challenge, overall percentage, then the
    // percentage for the target level.
    backend.ScriptLogEvent(Failed(R"({"error":"highest"})"));
    backend.ScriptLogEvent(Failed(R"({"error":"overall"})"));
    backend.ScriptLogEvent(Failed(R"({"error":"level"})"));
    Complete(3, 1);
    EXPECT_EQ(Path(backend.LogEvents[0]), "HighestChallengeCompleted730");
    EXPECT_EQ(Path(backend.LogEvents[2]), "overallPercentageComplete730");
    backend.DeliverAll();

    EXPECT_TRUE(log.HasExactly(LogLevel::Error, R"(ERROR: GetTeamRequest - {"error":"teams"})"));
    EXPECT_TRUE(log.HasExactly(LogLevel::Error, R"(ERROR: PROGRESS_UPDATE - HighestChallengeCompleted{"error":"highest"})"));
    EXPECT_TRUE(log.HasExactly(LogLevel::Error, R"(ERROR: PROGRESS_UPDATE - overallPercentageComplete {"error":"overall"})"));
    EXPECT_TRUE(log.HasExactly(LogLevel::Error,
                               R"(ERROR: PROGRESS_UPDATE - overallPercentageCompleteToeicLevel {"error":"level"})"));
    EXPECT_TRUE(log.HasExactly(LogLevel::Info, "ProgressUpdateFailedCount: 1"));
    EXPECT_EQ(harness.State().ProgressUpdateFailedCount, 1);
    EXPECT_EQ(backend.LogEvents.size(), 3u);  // no score after a failed my-teams request
    EXPECT_EQ(harness.State().UserData.GetLevelProgress(3), 1.0f);  // the local progress stays
}

// Id 42 has no catalogue entry, so there is no episode in which to unlock anything: the progress
// is stored, but neither an unlock action nor a progress update follows.
TEST_F(CompleteChallenge, AChallengeOutsideTheCatalogueIsRecordedButNotReported) {
    Complete(42, 1);
    EXPECT_TRUE(harness.SawExactly<CompleteChallengeAction>());
    EXPECT_EQ(harness.State().UserData.GetLevelProgress(42), 1.0f);
    EXPECT_TRUE(backend.LogEvents.empty());
}

TEST_F(CompleteChallenge, WithoutABackendTheProgressAndUnlockStillHappen) {
    // Dispatched directly because the Complete helper passes the fixture's backend, and this case
    // needs a null one.
    harness.Dispatch(UserDataActionCreators::CreateCompleteChallengeAction(2, 1, nullptr));
    EXPECT_TRUE((harness.SawExactly<CompleteChallengeAction, UnlockNextChallengeAction>()));
    EXPECT_TRUE(log.Has("No backend client"));
}

// Replies to a store that is gone reach neither it nor the store made after it.
TEST_F(CompleteChallenge, RepliesToADestroyedStoreDoNotReachANewOne) {
    backend.ScriptMyTeams(Teams({"A"}));
    for (int i = 0; i < 3; ++i) backend.ScriptLogEvent(Failed("{}"));
    Complete(3, 1);
    // The store has to be replaced while the requests are still pending. Delivered earlier, the
    // failed replies would raise the counter to 1 and the teams reply would send a fourth event.
    harness.Rebuild();
    backend.DeliverAll();
    EXPECT_EQ(harness.State().ProgressUpdateFailedCount, 0);
    EXPECT_EQ(backend.LogEvents.size(), 3u);  // no score request from the cancelled my-teams reply
    EXPECT_FALSE(log.Has("ERROR: PROGRESS_UPDATE"));
}

}  // namespace
