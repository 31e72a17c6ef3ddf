#pragma once
// The tutorial's stand-in for the user data manager: plain values of its
// own, a fixed skill list, and nothing ever saved or dispatched, so the
// tutorial never touches the learner's real progress.
#include "persistence/IUserDataManager.h"

namespace Vell::GameControllers {

class TutorialUserDataManager : public IUserDataManager {
public:
    std::optional<std::string> MostRecentlyCompletedChallenge() const override { return _mostRecentlyCompletedChallenge; }
    void SetMostRecentlyCompletedChallenge(std::optional<std::string> levelId) override {
        _mostRecentlyCompletedChallenge = std::move(levelId);
    }
    // A fresh list holding the one skill "Introductions" at 10, on every call.
    std::vector<DataContainers::SkillData>& SkillList() override;
    void SetSkillList(std::vector<DataContainers::SkillData>) override {}
    std::vector<DataContainers::VocabData>& VocabList() override { return _vocabList; }
    void SetVocabList(std::vector<DataContainers::VocabData> vocabulary) override { _vocabList = std::move(vocabulary); }
    DataContainers::MeetingStatus EP_ChallengeStatus() const override { return _status; }
    void SetEP_ChallengeStatus(DataContainers::MeetingStatus status) override { _status = status; }
    bool HasViewedTutorial() const override { return _hasViewedTutorial; }
    void SetHasViewedTutorial(bool viewed) override { _hasViewedTutorial = viewed; }
    DataContainers::TargetTOEICLevel targetTOEICLevel() const override { return _level; }
    void SettargetTOEICLevel(DataContainers::TargetTOEICLevel level) override { _level = level; }

    void addDataToVocabLearnedList(const std::vector<DataContainers::DialogueData>&) override {}
    void AddNewSkills(const std::vector<std::string>&) override {}
    void SetChallengeRewardViewedForChallenge(int, int) override {}
    bool HasSeenLevelUnlockedAnimation(int, int) override { return false; }

    bool HasWatchedTutorial() const { return _hasWatchedTutorial; }
    void SetHasWatchedTutorial(bool watched) { _hasWatchedTutorial = watched; }

    // Kept for the tutorial's callers; they do nothing.
    void SaveUserData() {}
    void UnlockLevel(int, int) {}
    void UnlockForSecondLevel(int) {}
    void SaveSkillData() {}

private:
    std::optional<std::string> _mostRecentlyCompletedChallenge;
    std::vector<DataContainers::VocabData> _vocabList;
    std::vector<DataContainers::SkillData> _skillList;
    DataContainers::MeetingStatus _status = DataContainers::MeetingStatus::Ask_your_boss_First;
    bool _hasViewedTutorial = false;
    bool _hasWatchedTutorial = false;
    DataContainers::TargetTOEICLevel _level = DataContainers::TargetTOEICLevel::TOEIC_500;
};

}  // namespace Vell::GameControllers
