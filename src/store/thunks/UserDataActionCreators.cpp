/*
 * Builds the thunks that record learning progress in the store and pass a finished challenge on to
 * the backend. A completion is dispatched locally first, then the state is read again to decide on
 * the unlock and to work out the percentage, and the uploads come last, so they report the state
 * after the completion. Replies arrive through callbacks that share nothing but a weak token of
 * the store's life, tested before anything else is done. Apart from a failure counter, which a
 * callback writes directly, the state changes here through dispatched actions.
 */
#include "store/thunks/UserDataActionCreators.h"

#include <cmath>
#include <memory>

#include "engine/log/Log.h"
#include "store/actions/ChallengeActions.h"
#include "store/actions/EpisodeActions.h"
#include "store/actions/UserDataActions.h"

namespace Vell::Actions {

using Engine::Log;
using Store::State;
using Thunk = Redux::ThunkAction<State>;

namespace {

// The comparison is exact, so a progress of 0.5 or 0.99 counts as not completed.
bool Completed(const DataContainers::UserData& user, std::int32_t id) { return user.GetLevelProgress(id) == 1.0f; }

// Dispatches the unlock of the next challenge of the episode, or of the next
// episode when every challenge of the episode is completed.
void Unlock(const Redux::Dispatcher& dispatch, const State& state, const DataContainers::Challenge& completed) {
    // The catalogue's iteration order decides which challenge is next. The challenge just
    // completed already stands at progress 1 when this runs, so the loop passes over it.
    for (const auto& [id, challenge] : state.Challenges) {
        if (challenge.EpisodeName() != completed.EpisodeName()) continue;
        if (!Completed(state.UserData, id)) {
            // Returning straight after the dispatch unlocks one challenge at most, and keeps the
            // loop from going on over a state that the dispatch may have changed.
            dispatch(Redux::MakeAction(UnlockNextChallengeAction(id)));
            return;
        }
    }
    dispatch(Redux::MakeAction(UnlockNextEpisodeAction()));
}

// The score event carries the team type, so it is sent from inside the reply to the team request.
// If that request fails, no score is sent.
void SendLeaderboardScore(Backend::IBackendClient& backend, std::int64_t percentComplete,
                          const std::weak_ptr<const void>& token) {
    Backend::GetMyTeamsRequest teams;
    teams.Durable = true;
    backend.GetMyTeams(teams, [&backend, percentComplete, token](const Backend::GetMyTeamsReply& reply) {
        if (token.expired()) return;
        if (reply.HasErrors) {
            Log::Error("ERROR: GetTeamRequest - " + reply.JSONString);
            return;
        }
        // This text is sent when the reply lists no team. With several teams the last one wins:
        // types A then B send B.
        std::string teamType = "teamtype";
        for (const auto& team : reply.Teams) {
            teamType = team.TeamType;
            Log::Info("Team type: " + teamType);
        }
        Backend::LogEventRequest score(Backend::EventKeys::LeaderboardUpdate, true);
        score.SetEventAttribute("SCORER", percentComplete).SetEventAttribute("TEAM_TYPE", teamType);
        // The values are captured by copy because this callback can run after the enclosing one
        // has returned and its locals are gone.
        backend.LogEvent(score, [percentComplete, teamType, token](const Backend::LogEventReply& scoreReply) {
            if (token.expired()) return;
            if (scoreReply.HasErrors) {
                Log::Error("ERROR: LEADERBOARD_UPDATE - " + scoreReply.JSONString);
                return;
            }
            Log::Info("LEADERBOARD_UPDATED. Score: " + std::to_string(percentComplete) + "Team type: " + teamType);
        });
    });
}

// Sends three updates that don't wait for one another, so a failure of one leaves the other two
// unaffected.
void SendProgress(Backend::IBackendClient& backend, const Redux::ThunkContext<State>& context, int challengeId,
                  std::int64_t percentComplete, const std::string& level) {
    // Held weakly, so a pending reply doesn't itself keep the store's token alive.
    const std::weak_ptr<const void> token = context.StoreAlive;

    Backend::LogEventRequest highest(Backend::EventKeys::ProgressUpdate, true);
    // The level text is appended to the path, giving one stored value per level: a level text of
    // "600" would write to "HighestChallengeCompleted600".
    highest.SetEventAttribute("PATH", "HighestChallengeCompleted" + level).SetEventAttribute("VAL", challengeId);
    backend.LogEvent(highest, [token, level, challengeId](const Backend::LogEventReply& reply) {
        if (token.expired()) return;
        if (reply.HasErrors) {
            Log::Error("ERROR: PROGRESS_UPDATE - HighestChallengeCompleted" + reply.JSONString);
            return;
        }
        Log::Info("Updated HighestChallengeCompleted! level: " + level + " ID: " + std::to_string(challengeId));
    });

    Backend::LogEventRequest overall(Backend::EventKeys::ProgressUpdate, true);
    overall.SetEventAttribute("PATH", "overallPercentageComplete").SetEventAttribute("VAL", percentComplete);
    backend.LogEvent(overall, [token](const Backend::LogEventReply& reply) {
        if (token.expired()) return;
        if (reply.HasErrors) Log::Error("ERROR: PROGRESS_UPDATE - overallPercentageComplete " + reply.JSONString);
    });

    Backend::LogEventRequest perLevel(Backend::EventKeys::ProgressUpdate, true);
    perLevel.SetEventAttribute("PATH", "overallPercentageComplete" + level).SetEventAttribute("VAL", percentComplete);
    // Copied out of the context, which is only a reference here and may no longer exist when the
    // reply arrives.
    auto write = context.MutableStateForDirectWrite;
    backend.LogEvent(perLevel, [token, write, percentComplete, level](const Backend::LogEventReply& reply) {
        // Has to come before write(), which reaches into the store.
        if (token.expired()) return;
        if (reply.HasErrors) {
            Log::Error("ERROR: PROGRESS_UPDATE - overallPercentageCompleteToeicLevel " + reply.JSONString);
            // Written straight into the shared state; subscribers see it with the next dispatch.
            State& state = write();
            state.ProgressUpdateFailedCount += 1;
            Log::Info("ProgressUpdateFailedCount: " + std::to_string(state.ProgressUpdateFailedCount));
            return;
        }
        Log::Info("Updated PERCENT COMPLETE:  " + std::to_string(percentComplete) + " for TOEIC " + level);
    });
}

}  // namespace

Redux::ActionPtr UserDataActionCreators::CreateAddSkillAction(std::string skill) {
    return std::make_shared<const Thunk>([skill = std::move(skill)](const Redux::Dispatcher& dispatch,
                                                                    const std::function<const State&()>& getState) {
        for (const auto& entry : getState().UserData.SkillData) {
            // Entries without a header text are skipped. The action carries the address of the
            // entry inside the current state, not a copy, so it is dispatched at once and the loop
            // is left.
            if (entry.HeaderText && *entry.HeaderText == skill) {
                dispatch(Redux::MakeAction(IncreaseSkillProgress(&entry, SkillProgressStep)));
                return;
            }
        }
        dispatch(Redux::MakeAction(AddNewSkill(skill, SkillProgressStep)));
    });
}

// Worked numbers for the rounding: 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and gives 38.
std::int64_t UserDataActionCreators::PercentComplete(const State& state) {
    const auto count = static_cast<std::int64_t>(state.Challenges.Count());
    std::int64_t completed = 0;
    for (const auto& [id, challenge] : state.Challenges) {
        if (Completed(state.UserData, id)) ++completed;
    }
    const std::int64_t online = state.UserData.NumAssetBundlesOnline;
    // With 4 challenges in the catalogue and 6 online the total is 10, so 3 completed give 30.
    // With 6 and 6 the total is 6, and 3 completed give 50.
    const std::int64_t total = count < online ? count + online : count;
    if (total <= 0) return 0;
    // std::nearbyint rounds in the default mode: to nearest, halves to even.
    return static_cast<std::int64_t>(
        std::nearbyint(static_cast<double>(completed) / static_cast<double>(total) * 100.0));
}

Redux::ActionPtr UserDataActionCreators::CreateCompleteChallengeAction(int challengeId, int numberOfDifficultyLevels,
                                                                       Backend::IBackendClient* backend) {
    return std::make_shared<const Thunk>([=](const Redux::Dispatcher& dispatch,
                                             const std::function<const State&()>& getState,
                                             const Redux::ThunkContext<State>& context) {
        // A reference, not a copy: the reads after the dispatch below rely on it showing the
        // updated progress.
        const State& state = getState();
        if (Completed(state.UserData, challengeId)) return;
        dispatch(Redux::MakeAction(CompleteChallengeAction(challengeId, numberOfDifficultyLevels)));

        const DataContainers::Challenge* challenge = state.Challenges.Find(challengeId);
        // Stops here while difficulty levels remain, since progress is then still below 1.
        // Unlocking and uploading thus happen on the completion that brings it to 1.
        if (state.UserData.GetLevelProgress(challengeId) < 1.0f || !challenge) return;

        Unlock(dispatch, state, *challenge);

        // Computed after the completion was dispatched, so this challenge is included in the
        // count.
        const std::int64_t percentComplete = PercentComplete(state);
        const auto count = static_cast<std::int64_t>(state.Challenges.Count());
        const std::int64_t online = state.UserData.NumAssetBundlesOnline;
        Log::Info("state.Challenges.Count() " + std::to_string(count));
        Log::Info("Total challenges: " + std::to_string(count < online ? count + online : count));
        Log::Info("percentComplete: " + std::to_string(percentComplete));

        // Tested after the unlock, so playing without a backend still moves the learner forward.
        if (!backend) {
            Log::Warning("No backend client: the completion of challenge " + std::to_string(challengeId) +
                         " is kept on this device only");
            return;
        }
        const std::string level = DataContainers::ToLevelText(state.UserData.TargetTOEICLevel);
        SendLeaderboardScore(*backend, percentComplete, context.StoreAlive);
        SendProgress(*backend, context, challengeId, percentComplete, level);
    });
}

}  // namespace Vell::Actions
