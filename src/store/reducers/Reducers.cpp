/*
 * Applies dispatched actions to the shared state in place: each Reduce tests the action's class in
 * an if-else chain, and the matching branch writes its part of the state. The areas meet in that
 * state. ChallengeReducers fills the catalogue that the settings branches walk to unlock, relock
 * or restore progress, and it keeps the download percentage from which UpdateCompletedAction
 * derives its flags. A log-in stores credentials in the user data, and a logout clears them.
 * Restoring progress is the one path that ends outside Reduce: the query goes out during the
 * dispatch, and the backend's reply changes the state from a callback.
 */
#include "store/reducers/Reducers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/log/Log.h"
#include "store/actions/AnalyticsActions.h"
#include "store/actions/ChallengeActions.h"
#include "store/actions/EpisodeActions.h"
#include "store/actions/LoginActions.h"
#include "store/actions/NavigationActions.h"
#include "store/actions/SettingsActions.h"
#include "store/actions/UserDataActions.h"
#include "store/reducers/ProgressSnap.h"

namespace Vell::Reducers {

using namespace Vell::Actions;
using Engine::Log;

namespace {
template <class A>
const A* As(const Redux::IAction* action) {
    // A dynamic_cast of a null pointer gives null, so a null action falls through every branch
    // without a separate test. A class derived from A matches too, which makes the order of the
    // branches matter if actions ever inherit from each other.
    return dynamic_cast<const A*>(action);
}
}  // namespace

// ---- Login ---------------------------------------------------------------

State& LoginReducers::Reduce(State& state, const Redux::IAction* action) {
    if (auto a = As<BeginLoginAction>(action)) {
        state.LoginData.DisplayText = a->Message();
    } else if (auto a = As<LoginValidationFailed>(action)) {
        state.LoginData.ValidationMessage = a->ValidationMessage();
    } else if (auto a = As<LoginFailedAction>(action)) {
        state.LoginData.DisplayText = a->Errors();
    } else if (auto a = As<LoginSucceededAction>(action)) {
        state.LoginData.IsLoggedIn = true;
        state.LoginData.DisplayText = "Success";
        // These are the credentials that were sent to the backend, so after a log-in with the
        // placeholder account they are the placeholder's.
        state.UserData.Username = a->Username();
        state.UserData.Password = a->Password();
    } else if (As<ForceLoginAction>(action)) {
        // Only the flag changes here; the user name, password and display text keep their earlier
        // values.
        state.LoginData.IsLoggedIn = true;
    }
    return state;
}

// ---- Settings ------------------------------------------------------------

State& SettingsReducers::Reduce(State& state, const Redux::IAction* action) {
    if (As<UnlockAllChallengesAction>(action)) {
        // Set also creates entries for challenges that were never played, so the whole catalogue
        // ends at 1. Progress stored under an id outside the catalogue is not touched.
        for (const auto& [id, challenge] : state.Challenges) state.UserData.LevelProgress.Set(id, 1.0f);
    } else if (As<ReLockAllChallengesAction>(action)) {
        for (const auto& [id, challenge] : state.Challenges) {
            // Find instead of Set, so that a challenge without progress does not gain an entry.
            if (float* progress = state.UserData.LevelProgress.Find(id)) *progress = 0.0f;
        }
    } else if (As<UpdateContentAction>(action)) {
        if (_downloadManager) _downloadManager->StartUpdateContent();
        else Log::Warning("UpdateContentAction: no download manager");
    } else if (As<CancelContentUpdateAction>(action)) {
        if (_downloadManager) _downloadManager->CancelUpdateContent();
        else Log::Warning("CancelContentUpdateAction: no download manager");
    } else if (As<ClearContentAction>(action)) {
        if (_downloadManager) _downloadManager->DeleteAssetBundleDataFromDisk();
        else Log::Warning("ClearContentAction: no download manager");
    } else if (As<UpdateCompletedAction>(action)) {
        auto& status = state.ContentUpdateStatus;
        float percent = status.PercentComplete;
        // UpdatePercentComplete stores floored whole numbers, so the exact comparison with 0
        // works. It also means that 1 file of 200 (0.5, floored to 0) still clears both flags,
        // while 199 of 200 gives 99 and counts as completed with errors.
        if (percent == 0.0f) {
            status.ContentUpdateCompleted = false;
            status.ContentUpdateCompletedWithErrors = false;
        } else {
            status.ContentUpdateCompleted = true;
            status.ContentUpdateCompletedWithErrors = percent < 100.0f;
        }
    } else if (As<RestoreProgressAction>(action)) {
        SendProgressQuery(state);
    } else if (As<LogoutUserAction>(action)) {
        // Logging out clears the session flag and the credentials only; progress, skills and
        // vocabulary stay in the state.
        state.LoginData.IsLoggedIn = false;
        state.UserData.Username = "";
        state.UserData.Password = "";
    }
    return state;
}

// Sends the query and returns at once; the progress changes only when the reply reaches
// OnProgressQueryReply.
void SettingsReducers::SendProgressQuery(State& state) {
    if (!_backend) {
        Log::Warning("RestoreProgressAction: no backend client; progress not restored");
        return;
    }
    Backend::LogEventRequest request(Backend::EventKeys::ProgressQuery);
    request.SetEventAttribute("PATH", "").SetEventAttribute("PLAYER_ID", "");
    // The reply may come after this reducer (and even the state) is gone: the
    // token tells whether it still may write.
    std::weak_ptr<char> token = _replyToken;
    // The captured this and state keep nothing alive, so the token has to be tested before either
    // is used. _replyToken is the only shared owner: CancelPendingReplies and the destructor
    // replace it, which expires the weak copy held here.
    _backend->LogEvent(request, [this, &state, token](const Backend::LogEventReply& reply) {
        if (token.expired()) return;
        // The route is looked up when the reply arrives, so one that was set after the query was
        // sent is still used.
        OnProgressQueryReply(_directWrite ? _directWrite() : state, reply);
    });
}

// Picks the member for the learner's target level, takes the last usable number from the "data"
// list and raises progress up to it. The level is read when the reply arrives, so a level changed
// since the query decides which member is used.
void SettingsReducers::OnProgressQueryReply(State& state, const Backend::LogEventReply& reply) {
    if (reply.HasErrors) {
        Log::Error("ERROR: ProgressQueryRequest on RestoreProgressAction: " + reply.JSONString);
        return;
    }
    const std::string level = DataContainers::ToLevelText(state.UserData.TargetTOEICLevel);
    const std::string member = "HighestChallengeCompleted" + level;
    auto data = reply.ScriptData.is_object() ? reply.ScriptData.find("data") : reply.ScriptData.end();
    // The tests run left to right: data is dereferenced only once it is known to point at an
    // existing member of an object.
    if (!reply.ScriptData.is_object() || data == reply.ScriptData.end() || !data->is_array()) {
        Log::Warning("ProgressQueryRequest on RestoreProgressAction: reply has no \"data\" list; progress unchanged");
        return;
    }
    // Entries without an integer member are skipped; the last usable one wins.
    // A reply with none changes nothing: a key of 0 would read as "nothing
    // completed" and this restore runs after every content update.
    std::optional<std::int32_t> key;
    for (const auto& entry : *data) {
        std::string name;
        const Engine::Json* value = nullptr;
        if (entry.is_object()) {
            if (auto it = entry.find("displayName"); it != entry.end()) {
                // The name is only logged. A value that is not a string is dumped as JSON text,
                // because get<std::string> would throw on it.
                name = it->is_string() ? it->get<std::string>() : it->dump();
            }
            // Signed and unsigned integers both pass this test, while a number written as 12.0 is
            // a float and makes the entry unusable.
            if (auto it = entry.find(member); it != entry.end() && it->is_number_integer()) value = &*it;
        }
        if (!value) {
            Log::Warning("ProgressQueryRequest on RestoreProgressAction: entry without an integer \"" + member +
                         "\" skipped: " + entry.dump());
            continue;
        }
        // An unsigned value is cut to INT32_MAX before it becomes signed. Otherwise
        // 9223372036854775808 would turn negative and compare below the challenge ids instead of
        // above them.
        const std::int64_t number = value->is_number_unsigned()
                                        ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                              value->get<std::uint64_t>(), INT32_MAX))
                                        : value->get<std::int64_t>();
        Log::Info("name: " + name);
        Log::Info(member + ": " + std::to_string(number));
        // Clamping keeps the order against the 32-bit ids: 3000000000 becomes 2147483647 and still
        // covers the whole catalogue, where a plain cast would wrap to a negative key.
        key = static_cast<std::int32_t>(std::clamp<std::int64_t>(number, INT32_MIN, INT32_MAX));
    }
    if (!key) {
        Log::Warning("ProgressQueryRequest on RestoreProgressAction: no entry holds \"" + member +
                     "\"; progress unchanged");
        return;
    }
    lastCompletedChallengeKey = *key;
    RestoreProgressToLastCompletedChallenge(state, lastCompletedChallengeKey);
}

// Raises every challenge up to the key to complete. The reply names only the
// highest completed challenge, so the progress of later ones is kept as it is
// locally: a restore never lowers progress.
State& SettingsReducers::RestoreProgressToLastCompletedChallenge(State& state, std::int32_t key) {
    Log::Info("Restore progress to: challenge ID " + std::to_string(key));
    for (const auto& [id, challenge] : state.Challenges) {
        // Ids are compared by value, so their order in the catalogue does not matter. With key 3
        // and ids 1 to 5, challenges 1, 2 and 3 are set to 1 while 4 and 5 keep what they had.
        if (id > key) {
            Log::Info("Not completed: " + std::to_string(id) + " : " + challenge.ToString());
        } else {
            state.UserData.LevelProgress.Set(id, 1.0f);
            Log::Info("Completed: " + std::to_string(id) + " : " + challenge.ToString());
        }
    }
    return state;
}

// ---- User data -----------------------------------------------------------

State& UserDataReducers::Reduce(State& state, const Redux::IAction* action) {
    auto& user = state.UserData;
    if (auto a = As<SetEpChallengeStatusAction>(action)) {
        user.MeetingStatus = a->Status();
    } else if (auto a = As<IncreaseSkillProgress>(action)) {
        for (auto& skill : user.SkillData) {
            // The action's pointer is compared but never dereferenced, so an address that is no
            // longer in the list simply finds no match. Two entries with equal text stay distinct.
            if (&skill == a->Skill()) {
                skill.ProgressValue += a->ProgressIncrease();
                // An address matches at most one entry, and returning here also skips the warning
                // below.
                return state;
            }
        }
        Log::Warning("IncreaseSkillProgress: the skill is not in the user's skill list; nothing changed");
    } else if (auto a = As<AddNewSkill>(action)) {
        user.SkillData.emplace_back(a->Skill(), a->InitialProgress());
    } else if (auto a = As<SetChallengeRewardViewedForChallenge>(action)) {
        // Difficulties outside the range share the nearest flag: 5 uses index 1 and -2 uses index
        // 0.
        const std::size_t index = static_cast<std::size_t>(std::clamp(a->DifficultyLevel(), 0, 1));
        std::vector<bool>* flags = user.ChallengeRewardsViewed.Find(a->LevelId());
        if (!flags) {
            user.ChallengeRewardsViewed.Set(a->LevelId(), std::vector<bool>{false});
            // The first lookup gave null, so the pointer is fetched again to reach the entry just
            // stored.
            flags = user.ChallengeRewardsViewed.Find(a->LevelId());
        }
        // The list only grows, so flags already set survive. For index 1 a stored {false} becomes
        // {false, false} here and {false, true} after the next line.
        if (flags->size() < index + 1) flags->resize(index + 1, false);
        (*flags)[index] = true;
    } else if (auto a = As<CompleteChallengeAction>(action)) {
        if (a->NumberOfDifficultyLevels() < 1) {
            // 1 / 0 would store an infinite progress, which the user data file cannot hold.
            Log::Error("CompleteChallengeAction for challenge " + std::to_string(a->LevelId()) +
                       " with NumberOfDifficultyLevels " + std::to_string(a->NumberOfDifficultyLevels()) +
                       ": ignored");
            return state;
        }
        const float previous = user.GetLevelProgress(a->LevelId());
        const float step = 1.0f / static_cast<float>(a->NumberOfDifficultyLevels());
        // With 12 levels the step is about 0.083 and the snap tolerance about 0.021. The sum after
        // the twelfth completion lies within it and becomes exactly 1, while 11 twelfths are a
        // whole step away and stay as they are.
        float progress = previous + step;
        // Rounding in the float sum must not keep the last level from counting as
        // complete (12 twelfths add up to 0.99999988).
        if (std::fabs(progress - 1.0f) < step * ProgressSnapLevels) progress = 1.0f;
        user.LevelProgress.Set(a->LevelId(), progress);
        // Stays set until ResetChallengeViewAnimationStatesAction clears it.
        state.LastChallengeCompletedSuccesfully = true;
    } else if (auto a = As<AddVocabLearned>(action)) {
        const auto& line = a->DialogueData();
        for (const auto& vocab : user.VocabData) {
            // A line is a duplicate only if both texts match; the same English with another
            // Japanese text is stored as its own entry.
            if (vocab.English == line.English && vocab.Japanese == line.Japanese) return state;
        }
        user.VocabData.emplace_back(line.English, line.Japanese, std::string());
    }
    return state;
}

// ---- Challenge -----------------------------------------------------------

State& ChallengeReducers::Reduce(State& state, const Redux::IAction* action) {
    if (auto a = As<ChallengeDownloadedAction>(action)) {
        state.Challenges.Set(a->Challenge().Id(), a->Challenge());
        state.ContentUpdateStatus.NumAssetBundlesOnDisk += 1;
        // A challenge raises both counters, an audio file only this one. The count has to rise
        // before UpdatePercentComplete reads it, or the percentage would lag one file behind.
        state.ContentUpdateStatus.TotalFilesDownloaded += 1;
        UpdatePercentComplete(state, a->TotalNumFilesToDownload());
    } else if (auto a = As<AudioFileDownloadedAction>(action)) {
        state.ContentUpdateStatus.TotalFilesDownloaded += 1;
        UpdatePercentComplete(state, a->TotalNumFilesToDownload());
    } else if (auto a = As<BeginConversationAction>(action)) {
        state.CurrentConversation = a->Conversation();
    } else if (auto a = As<UnlockNextChallengeAction>(action)) {
        state.ChallengeIdJustUnlocked = a->ChallengeId();
    } else if (As<ResetChallengeViewAnimationStatesAction>(action)) {
        // -1 replaces the id that UnlockNextChallengeAction stored.
        state.ChallengeIdJustUnlocked = -1;
        state.LastChallengeCompletedSuccesfully = false;
    } else if (auto a = As<SetCurrentChallengeAction>(action)) {
        state.SelectedChallenge = a->ChallengeId();
        // The thunk that begins a conversation reads this level back from the state to choose
        // audio and blank words, so this action has to be reduced before that thunk runs.
        state.CurrentDifficultyLevel = a->DifficultyLevel();
    }
    return state;
}

// Without a positive total the percentage keeps its last value, which also avoids a division by
// zero.
State& ChallengeReducers::UpdatePercentComplete(State& state, int totalNumFilesToDownload) {
    if (totalNumFilesToDownload > 0) {
        auto& status = state.ContentUpdateStatus;
        const float fraction =
            static_cast<float>(status.TotalFilesDownloaded) / static_cast<float>(totalNumFilesToDownload);
        // Rounding down keeps 100 for a finished download: 299 of 300 files is 99.67 and is stored
        // as 99.
        status.PercentComplete = std::floor(fraction * 100.0f);
    }
    return state;
}

// ---- Episode, analytics, navigation ---------------------------------------

State& EpisodeReducers::Reduce(State& state, const Redux::IAction* action) {
    if (auto a = As<SelectEpisodeAction>(action)) {
        state.SelectedEpisode = a->EpisodeName();
    } else if (As<UnlockNextEpisodeAction>(action)) {
        // Stays set until ViewedEpisodeUnlockedEventAction clears it.
        state.EpisodeJustUnlocked = true;
    } else if (As<ViewedEpisodeUnlockedEventAction>(action)) {
        state.EpisodeJustUnlocked = false;
    }
    return state;
}

// The state holds one event at a time: sending replaces whatever is there, and the consumed action
// empties the slot.
State& AnalyticsReducers::Reduce(State& state, const Redux::IAction* action) {
    if (auto a = As<SendAnalyticsEventAction>(action)) {
        state.AnalyticsEvent = DataContainers::AnalyticsEvent(a->EventName(), a->EventData());
    } else if (As<ConsumedAnalyticsEventAction>(action)) {
        state.AnalyticsEvent.reset();
    }
    return state;
}

// A scene name in the state marks a change in progress. Name and transition are written and
// cleared together, so a request without a transition also removes the one left by an earlier
// request.
State& NavigationReducers::Reduce(State& state, const Redux::IAction* action) {
    if (auto a = As<ChangeSceneAction>(action)) {
        state.TargetSceneName = a->SceneName();
        state.TransitionType = a->Transition();
    } else if (As<SceneChangeCompletedAction>(action)) {
        state.TargetSceneName.reset();
        state.TransitionType.reset();
    }
    return state;
}

}  // namespace Vell::Reducers
