#pragma once
// The result screens after a challenge, filled from what the challenge left
// in the game data manager.
//
// ReviewLayer, when it starts: without a game data manager it fails with
// "No GameDataManager specified", without a user data manager with "No
// UserDataManager in the scene" (std::runtime_error, nothing shown);
// otherwise:
//   1. skills: per name i of SkillsLearnedList a copy of _skillCell (header
//      = the name) under _scrollViewContentSkills, scale 1, shown; its bar
//      target is the ProgressValue of the learner's first skill with that
//      HeaderText (ordinal), else 0; one frame later the cell gets
//      setProgressBarValue(target, i * 0.5);
//   2. vocabulary: per entry of VocabLearnedList with both English and
//      Japanese text, a copy of _vocabCell under _scrollViewContentVocab.
// NextButtonCallback clears the game data manager's challenge data (the
// scene change is bound to the button separately).
//
// ResultsSequence: the glue of the "Results" scene: ShowReviewLayer hides
// the vocabulary-learned screen and shows the review layer (whose
// WinScreenAnimator then runs its entry sequence).
//
// Scene fields: "_scrollViewContentSkills", "_scrollViewContentVocab",
// "_skillCell", "_vocabCell" (templates); ResultsSequence
// "_vocabLearnedScreen", "_reviewLayer".
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Task.h"

namespace Vell::GameControllers {
class GameDataManager;
class IUserDataManager;
}  // namespace Vell::GameControllers

namespace Vell::UI {

class SkillViewCell;

class ReviewLayer : public Engine::Component {
public:
    static constexpr float BarDelayStep = 0.5f;

    void NextButtonCallback();

    GameControllers::GameDataManager* _gameDataManager = nullptr;
    GameControllers::IUserDataManager* _userDataManager = nullptr;
    Engine::GameObject* _scrollViewContentSkills = nullptr;
    Engine::GameObject* _scrollViewContentVocab = nullptr;
    Engine::ResourcePath _skillCell;
    Engine::ResourcePath _vocabCell;

protected:
    void Awake() override;
    void Start() override;

private:
    void FillSkills();
    void FillVocab();
    Engine::Task SetBarNextFrame(SkillViewCell* cell, float target, float delay);
};

class ResultsSequence : public Engine::Component {
public:
    void ShowReviewLayer();

    Engine::GameObject* _vocabLearnedScreen = nullptr;
    Engine::GameObject* _reviewLayer = nullptr;
};

}  // namespace Vell::UI
