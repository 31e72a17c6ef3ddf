#pragma once
// Carries the results of the challenge being played over to the screens
// after it: the lines as played, per line the indexes of the words counted
// wrong and right, the challenge's vocabulary and skills, and the level id
// (the name of the scene loaded last). Also two menu flags that survive scene
// changes. A component on the long-lived "Game Controller" object; nothing
// here is saved.
//
// Word indexes follow the app's word numbering (StringExtensions). A word
// reported before any line was recorded has no line to go to: it is logged
// and ignored. LevelJustUnlocked becomes true with every LevelUnlockedEvent
// heard on the event bus, from the component's start to its destruction.
#include <optional>
#include <string>
#include <vector>

#include "content/DialogueData.h"
#include "engine/core/Component.h"
#include "services/events/SceneEvents.h"

namespace Vell::GameControllers {

class GameDataManager : public Engine::Component {
public:
    // Records a copy of the line and an empty wrong and right list for it.
    void addDialogueToConversation(const DataContainers::DialogueData& dData);
    void addIncorrectWordIndexToConversation(int wordIndex);
    // A word counted wrong before loses its first wrong entry ("correction
    // for index N" logged) and is added to the right list.
    void addCorrectWordIndexToConversation(int wordIndex);

    const std::vector<DataContainers::DialogueData>& OnGoingDialogueList() const { return _onGoingConversation; }
    const std::vector<std::vector<int>>& OnGoingIncorrectWordIndex() const { return _onGoingIncorrectWordIndex; }
    const std::vector<std::vector<int>>& OnGoingCorrectWordIndex() const { return _onGoingCorrectWordIndex; }

    const std::vector<DataContainers::DialogueData>& VocabLearnedList() const { return _vocabLearned; }
    void SetVocabLearnedList(std::vector<DataContainers::DialogueData> lines) { _vocabLearned = std::move(lines); }
    const std::vector<std::string>& SkillsLearnedList() const { return _skillsLearnedList; }
    void SetSkillsLearnedList(std::vector<std::string> skills) { _skillsLearnedList = std::move(skills); }
    const std::optional<std::string>& CurrentLevelID() const { return _currentLevelName; }
    void SetCurrentLevelID(std::optional<std::string> levelId) { _currentLevelName = std::move(levelId); }
    bool FreshStart() const { return _isFreshStart; }
    void SetFreshStart(bool fresh) { _isFreshStart = fresh; }
    bool SecondLevel() const { return _isSecondLevel; }
    void SetSecondLevel(bool second) { _isSecondLevel = second; }

    // Empties the played lines and both index lists; the rest stays.
    void ClearData();

    bool LevelJustUnlocked = false;

    void OnLevelUnlocked(Controllers::LevelUnlockedEvent& e);

protected:
    void Start() override;

private:
    std::vector<DataContainers::DialogueData> _onGoingConversation;
    std::vector<std::vector<int>> _onGoingIncorrectWordIndex;
    std::vector<std::vector<int>> _onGoingCorrectWordIndex;
    std::vector<DataContainers::DialogueData> _vocabLearned;
    std::optional<std::string> _currentLevelName;
    bool _isFreshStart = true;
    bool _isSecondLevel = true;
    std::vector<std::string> _skillsLearnedList;
};

}  // namespace Vell::GameControllers
