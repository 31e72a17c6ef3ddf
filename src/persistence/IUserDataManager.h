#pragma once
// What the rest of the app may read and add of the learner's progress. The
// real manager works on the store's user data; the tutorial's substitute
// keeps its own values and saves nothing.
#include <optional>
#include <string>
#include <vector>

#include "content/DialogueData.h"
#include "content/SkillData.h"
#include "content/VocabData.h"
#include "store/Enumerations.h"

namespace Vell::GameControllers {

class IUserDataManager {
public:
    virtual ~IUserDataManager() = default;

    virtual std::optional<std::string> MostRecentlyCompletedChallenge() const = 0;
    virtual void SetMostRecentlyCompletedChallenge(std::optional<std::string> levelId) = 0;

    // The live list (the real manager's is the user data's own).
    virtual std::vector<DataContainers::SkillData>& SkillList() = 0;
    virtual void SetSkillList(std::vector<DataContainers::SkillData> skills) = 0;

    virtual std::vector<DataContainers::VocabData>& VocabList() = 0;
    virtual void SetVocabList(std::vector<DataContainers::VocabData> vocabulary) = 0;

    virtual DataContainers::MeetingStatus EP_ChallengeStatus() const = 0;
    virtual void SetEP_ChallengeStatus(DataContainers::MeetingStatus status) = 0;

    virtual bool HasViewedTutorial() const = 0;
    virtual void SetHasViewedTutorial(bool viewed) = 0;

    virtual DataContainers::TargetTOEICLevel targetTOEICLevel() const = 0;
    virtual void SettargetTOEICLevel(DataContainers::TargetTOEICLevel level) = 0;

    // One vocabulary entry per line, in order (duplicates are skipped).
    virtual void addDataToVocabLearnedList(const std::vector<DataContainers::DialogueData>& newVocabLearnedList) = 0;
    // The add-skill thunk once per name, in order.
    virtual void AddNewSkills(const std::vector<std::string>& skillLearned) = 0;
    virtual void SetChallengeRewardViewedForChallenge(int levelId, int difficultyLevel) = 0;
    // Whether the reward of the level (difficulty clamped to 0..1) was shown.
    virtual bool HasSeenLevelUnlockedAnimation(int levelId, int difficultyLevel) = 0;
};

}  // namespace Vell::GameControllers
