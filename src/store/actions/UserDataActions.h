#pragma once
// Plain actions handled by UserDataReducers.
#include <string>
#include <utility>
#include "content/DialogueData.h"
#include "content/SkillData.h"
#include "store/Enumerations.h"

#include "store/Redux.h"

namespace Vell::Actions {

// The branch chosen in the negotiation episode.
class SetEpChallengeStatusAction : public Redux::IAction {
public:
    explicit SetEpChallengeStatusAction(DataContainers::MeetingStatus status) : _meetingStatus(status) {}
    DataContainers::MeetingStatus Status() const { return _meetingStatus; }

private:
    DataContainers::MeetingStatus _meetingStatus;
};

// Raises the progress of one entry of the user's skill list. Skill identifies
// that very entry (by address); an entry that is no longer in the list is left alone.
class IncreaseSkillProgress : public Redux::IAction {
public:
    IncreaseSkillProgress(const DataContainers::SkillData* skill, int progressIncrease) : _skill(skill), _progressIncrease(progressIncrease) {}
    const DataContainers::SkillData* Skill() const { return _skill; }
    int ProgressIncrease() const { return _progressIncrease; }

private:
    const DataContainers::SkillData* _skill;
    int _progressIncrease;
};

// Appends a skill with this header text.
class AddNewSkill : public Redux::IAction {
public:
    AddNewSkill(std::string skill, int initialProgress) : _skill(std::move(skill)), _initialProgress(initialProgress) {}
    const std::string& Skill() const { return _skill; }
    int InitialProgress() const { return _initialProgress; }

private:
    std::string _skill;
    int _initialProgress;
};

// The reward of this challenge and difficulty (clamped to 0..1) was shown.
class SetChallengeRewardViewedForChallenge : public Redux::IAction {
public:
    SetChallengeRewardViewedForChallenge(int levelId, int difficultyLevel) : _levelId(levelId), _difficultyLevel(difficultyLevel) {}
    int LevelId() const { return _levelId; }
    int DifficultyLevel() const { return _difficultyLevel; }

private:
    int _levelId;
    int _difficultyLevel;
};

// One difficulty level of a challenge was completed.
class CompleteChallengeAction : public Redux::IAction {
public:
    CompleteChallengeAction(int levelId, int numberOfDifficultyLevels) : _levelId(levelId), _numberOfDifficultyLevels(numberOfDifficultyLevels) {}
    int LevelId() const { return _levelId; }
    int NumberOfDifficultyLevels() const { return _numberOfDifficultyLevels; }

private:
    int _levelId;
    int _numberOfDifficultyLevels;
};

// A vocabulary line learned (a copy of the line).
class AddVocabLearned : public Redux::IAction {
public:
    explicit AddVocabLearned(DataContainers::DialogueData dialogueData) : _dialogueData(std::move(dialogueData)) {}
    const DataContainers::DialogueData& DialogueData() const { return _dialogueData; }

private:
    DataContainers::DialogueData _dialogueData;
};

}  // namespace Vell::Actions
