#pragma once
// The application state: one object for the whole run, held by the store and
// changed in place by the reducers. Absent values are std::nullopt.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/ContentTypes.h"
#include "content/DialogueData.h"
#include "content/Question.h"
#include "engine/json/Json.h"
#include "store/Challenge.h"
#include "store/OrderedTable.h"
#include "store/UserData.h"

namespace Vell::DataContainers {

struct LoginData {
    bool IsLoggedIn = false;
    std::optional<std::string> ValidationMessage;  // about the entered name or password
    std::optional<std::string> DisplayText;        // status line during and after a log-in
    friend bool operator==(const LoginData&, const LoginData&) = default;
};

struct ContentUpdateStatus {
    std::int32_t NumAssetBundlesOnDisk = 0;
    std::int32_t TotalFilesDownloaded = 0;
    float PercentComplete = 0;  // whole percent, 0 to 100
    bool ContentUpdateCompleted = false;
    bool ContentUpdateCompletedWithErrors = false;
    friend bool operator==(const ContentUpdateStatus&, const ContentUpdateStatus&) = default;
};

// The conversation of the challenge being played, adapted to its difficulty.
struct RuntimeConversation {
    std::vector<ImageReference> ImageReferenceList;
    std::vector<DialogueData> Dialogue;
    std::vector<std::string> SkillsLearned;
    std::vector<DialogueData> VocabLearned;
    std::vector<std::string> BlankWords;
    std::int32_t NumberOfDifficultyLevels = 0;
    std::vector<TOEICQuestion> ToeicLRQuestions;

    RuntimeConversation() = default;
    RuntimeConversation(std::vector<ImageReference> imageReferenceList, std::vector<DialogueData> dialogue,
                        std::vector<std::string> skillsLearned, std::vector<DialogueData> vocabLearned,
                        std::vector<std::string> blankWords, std::int32_t numberOfDifficultyLevels,
                        std::vector<TOEICQuestion> toeicLRQuestions)
        : ImageReferenceList(std::move(imageReferenceList)),
          Dialogue(std::move(dialogue)),
          SkillsLearned(std::move(skillsLearned)),
          VocabLearned(std::move(vocabLearned)),
          BlankWords(std::move(blankWords)),
          NumberOfDifficultyLevels(numberOfDifficultyLevels),
          ToeicLRQuestions(std::move(toeicLRQuestions)) {}
    friend bool operator==(const RuntimeConversation&, const RuntimeConversation&) = default;
};

// An event waiting to be sent by the analytics service. EventData is a JSON
// object: names to values of any JSON type.
struct AnalyticsEvent {
    std::string EventName;
    Engine::Json EventData = Engine::Json::object();

    AnalyticsEvent() = default;
    AnalyticsEvent(std::string eventName, Engine::Json eventData)
        : EventName(std::move(eventName)), EventData(std::move(eventData)) {}
    friend bool operator==(const AnalyticsEvent&, const AnalyticsEvent&) = default;
};

}  // namespace Vell::DataContainers

namespace Vell::Store {

struct State {
    DataContainers::UserData UserData;
    DataContainers::LoginData LoginData;
    DataContainers::ContentUpdateStatus ContentUpdateStatus;
    // Every playable challenge by id, in catalogue order.
    DataContainers::OrderedTable<std::int32_t, DataContainers::Challenge> Challenges;
    // The scene a scene change asked for; absent once the change completed.
    std::optional<std::string> TargetSceneName = std::string();
    std::optional<std::string> TransitionType;
    std::optional<std::string> SelectedEpisode;
    std::int32_t SelectedChallenge = -1;
    bool EpisodeJustUnlocked = false;
    std::int32_t ProgressUpdateFailedCount = 0;
    std::int32_t ChallengeIdJustUnlocked = -1;
    std::int32_t CurrentDifficultyLevel = 0;
    DataContainers::RuntimeConversation CurrentConversation;
    std::optional<DataContainers::AnalyticsEvent> AnalyticsEvent;
    bool LastChallengeCompletedSuccesfully = false;
};

}  // namespace Vell::Store
