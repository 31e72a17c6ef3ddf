/*
 * Copies the whole state into a JSON tree, so the result is a snapshot that later in-place changes
 * by the reducers do not touch. StateDump goes through the fields one by one, handing the
 * conversation to Dump and optional texts to Optional. A field added to State appears in the dump
 * only when a line for it is added here, and the names written are the ones that dot paths must
 * use.
 */
#include "store/StateDump.h"

#include "engine/json/JsonReader.h"

namespace Vell::Store {

using Engine::Json;

namespace {

// Keeps absent and empty apart: nullopt becomes null, "" stays "". TargetSceneName starts as "",
// so a fresh state shows "" there, while SelectedEpisode shows null.
Json Optional(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

Json Dump(const DataContainers::RuntimeConversation& conversation) {
    Json out = Json::object();
    out["ImageReferenceList"] = DataContainers::ToJson(conversation.ImageReferenceList);
    out["Dialogue"] = DataContainers::ToJsonArray(conversation.Dialogue);
    out["SkillsLearned"] = DataContainers::ToJson(conversation.SkillsLearned);
    out["VocabLearned"] = DataContainers::ToJsonArray(conversation.VocabLearned);
    out["BlankWords"] = DataContainers::ToJson(conversation.BlankWords);
    out["NumberOfDifficultyLevels"] = conversation.NumberOfDifficultyLevels;
    out["ToeicLRQuestions"] = DataContainers::ToJsonArray(conversation.ToeicLRQuestions);
    return out;
}

}  // namespace

Json StateDump(const State& state) {
    Json out = Json::object();

    // The conversion to the stored form already blanks the password, but ToJson still writes the
    // member, so it is erased to leave no "Password" in the dump at all.
    Json user = DataContainers::ToJson(DataContainers::UserDataSerializable(state.UserData));
    user.erase("Password");
    out["UserData"] = std::move(user);

    Json login = Json::object();
    login["IsLoggedIn"] = state.LoginData.IsLoggedIn;
    login["ValidationMessage"] = Optional(state.LoginData.ValidationMessage);
    login["DisplayText"] = Optional(state.LoginData.DisplayText);
    out["LoginData"] = std::move(login);

    const auto& status = state.ContentUpdateStatus;
    Json content = Json::object();
    content["NumAssetBundlesOnDisk"] = status.NumAssetBundlesOnDisk;
    content["TotalFilesDownloaded"] = status.TotalFilesDownloaded;
    content["PercentComplete"] = Engine::FloatToJson(status.PercentComplete);
    content["ContentUpdateCompleted"] = status.ContentUpdateCompleted;
    content["ContentUpdateCompletedWithErrors"] = status.ContentUpdateCompletedWithErrors;
    out["ContentUpdateStatus"] = std::move(content);

    // The table key is not written; a challenge is recognised by the "_id" inside its element.
    Json challenges = Json::array();
    for (const auto& [id, challenge] : state.Challenges) challenges.push_back(DataContainers::ToJson(challenge));
    out["Challenges"] = std::move(challenges);

    out["TargetSceneName"] = Optional(state.TargetSceneName);
    out["TransitionType"] = Optional(state.TransitionType);
    out["SelectedEpisode"] = Optional(state.SelectedEpisode);
    out["SelectedChallenge"] = state.SelectedChallenge;
    out["EpisodeJustUnlocked"] = state.EpisodeJustUnlocked;
    out["ProgressUpdateFailedCount"] = state.ProgressUpdateFailedCount;
    out["ChallengeIdJustUnlocked"] = state.ChallengeIdJustUnlocked;
    out["CurrentDifficultyLevel"] = state.CurrentDifficultyLevel;
    out["CurrentConversation"] = Dump(state.CurrentConversation);
    // With no event waiting, the member itself is null, which differs from an event whose
    // EventData is an empty object.
    if (state.AnalyticsEvent) {
        Json analytics = Json::object();
        analytics["EventName"] = state.AnalyticsEvent->EventName;
        analytics["EventData"] = state.AnalyticsEvent->EventData;
        out["AnalyticsEvent"] = std::move(analytics);
    } else {
        out["AnalyticsEvent"] = nullptr;
    }
    out["LastChallengeCompletedSuccesfully"] = state.LastChallengeCompletedSuccesfully;
    return out;
}

}  // namespace Vell::Store
