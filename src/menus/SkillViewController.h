#pragma once
// The lists of the main menu built from the learner's user data, and the
// views of one skill.
//
// SkillViewController, when it starts: without a user data manager it fails
// with "No UserDataManager specified" (std::runtime_error); otherwise one
// copy of _skillCell per skill of SkillList, in stored order, under
// _scrollViewContent: scale 1, shown, setProgressBarValue(ProgressValue, 0),
// header = HeaderText; the content grows by the grid's cell height plus its
// vertical spacing per cell (no skills: it keeps its editor height). A tap on
// a cell shows that skill in _specificSkillView and opens it through the
// landing menu (SpecificSkillCallback).
//
// Both show _emptyNote (when set) only while their list is empty.
// VocabViewController, when it starts: the same check; one copy of
// _vocabCell per learned word of VocabList (English, Japanese), grown the
// same way.
//
// SpecificSkillView: the skill chosen in the list (Show): its header and its
// bar at its progress (set at once: the panel is still off when it is shown),
// and a line with the progress in figures.
//
// LevelManager, when it starts: the same check; then the frame task
// setCurrentLevel: one frame later, boxes 1 to 10 from _levelBox, each put
// first under _scrollViewContent (child order 10, 9, ..., 1), scale 1,
// shown, setLevelNumber(n); box 1 also setCurrentLevel(). The ladder does not
// read the learner's progress. Switched off before the ladder is built (its
// panel slid away), it builds it when it is switched on again.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/core/FieldCodec.h"

namespace Vell::Engine {
class RichTextLabel;
}
namespace Vell::GameControllers {
class IUserDataManager;
}

namespace Vell::UI {

class SkillViewCell;
class SpecificSkillView;

// The content grows by one grid cell and its vertical spacing.
void GrowContentByOneCell(Engine::GameObject& content);

class SkillViewController : public Engine::Component {
public:
    GameControllers::IUserDataManager* _userDataManager = nullptr;
    Engine::GameObject* _scrollViewContent = nullptr;
    Engine::GameObject* _emptyNote = nullptr;  // shown while the list is empty
    Engine::ResourcePath _skillCell;
    SpecificSkillView* _specificSkillView = nullptr;

protected:
    void Awake() override;
    void Start() override;

private:
    void fillSkillBars();
};

class VocabViewController : public Engine::Component {
public:
    GameControllers::IUserDataManager* _userDataManager = nullptr;
    Engine::GameObject* _scrollViewContent = nullptr;
    Engine::GameObject* _emptyNote = nullptr;  // shown while the list is empty
    Engine::ResourcePath _vocabCell;

protected:
    void Awake() override;
    void Start() override;

private:
    void addVocabText();
};

class SpecificSkillView : public Engine::Component {
public:
    void Show(const std::string& header, int progressValue);

    SkillViewCell* _skillCell = nullptr;
    Engine::RichTextLabel* _description = nullptr;
};

class LevelView : public Engine::Component {
public:
    void setLevelNumber(int n);
    void setCurrentLevel();

    Engine::RichTextLabel* _levelNumber = nullptr;
    Engine::GameObject* _levelIndicator = nullptr;
};

class LevelManager : public Engine::Component {
public:
    static constexpr int Levels = 10;

    GameControllers::IUserDataManager* _userDataManager = nullptr;
    Engine::GameObject* _scrollViewContent = nullptr;
    Engine::ResourcePath _levelBox;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;

private:
    Engine::Task setCurrentLevel();
    bool _started = false;
    bool _built = false;
};

}  // namespace Vell::UI
