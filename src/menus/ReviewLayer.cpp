/*
 * Fills the review layer when it starts: one cell per learned skill, then one per vocabulary line
 * that has both languages. Awake looks up the managers that the scene left null, and Start throws
 * before the first cell is made if either is still missing. Bars are started a frame later by a
 * small task per cell, staggered by list position. ResultsSequence is separate and just switches
 * from the vocabulary screen to this layer.
 */
#include "menus/ReviewLayer.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "menus/SkillViewCell.h"
#include "menus/VocabViewCell.h"
#include "persistence/GameDataManager.h"
#include "persistence/IUserDataManager.h"

namespace Vell::UI {

void ReviewLayer::Awake() {
    if (auto* container = GetWorld().Services().TryGet<Engine::Di::Container>()) {
        if (!_gameDataManager) _gameDataManager = container->TryResolve<GameControllers::GameDataManager>();
        if (!_userDataManager) _userDataManager = container->TryResolve<GameControllers::IUserDataManager>();
    }
}

void ReviewLayer::Start() {
    if (!_gameDataManager) throw std::runtime_error("No GameDataManager specified");
    if (!_userDataManager) throw std::runtime_error("No UserDataManager in the scene");
    FillSkills();
    FillVocab();
}

void ReviewLayer::FillSkills() {
    if (!_scrollViewContentSkills) return;
    const std::vector<std::string> names = _gameDataManager->SkillsLearnedList();
    const auto& learner = _userDataManager->SkillList();
    for (size_t i = 0; i < names.size(); ++i) {
        Engine::GameObject* copy = GetWorld().Instantiate(_skillCell.path, _scrollViewContentSkills);
        if (!copy) continue;
        auto* cell = copy->GetComponent<SkillViewCell>();
        if (cell) cell->setSkillHeader(names[i]);
        copy->Rect().localScale = {1, 1};
        // The copy must be active before its bar task runs, because setProgressBarValue starts no
        // animation on a bar that is inactive in the scene.
        copy->SetActive(true);
        float target = 0;
        for (const DataContainers::SkillData& skill : learner) {
            // HeaderText may be unset, so it is tested before it is read. A name without a match
            // keeps the target 0.
            if (skill.HeaderText && *skill.HeaderText == names[i]) {
                target = static_cast<float>(skill.ProgressValue);
                break;
            }
        }
        // The stagger follows the index: cells 0, 1 and 2 get delays of 0, 0.5 and 1 s, so the
        // bars fill one after another.
        if (cell) StartTask(SetBarNextFrame(cell, target, static_cast<float>(i) * BarDelayStep));
    }
}

Engine::Task ReviewLayer::SetBarNextFrame(SkillViewCell* cell, float target, float delay) {
    // The cell can be destroyed during the frame waited here, so it is held weakly and looked up
    // again afterwards.
    Engine::Weak<SkillViewCell> alive(cell);
    co_await Engine::NextFrame{};
    if (SkillViewCell* still = alive.Get()) still->setProgressBarValue(target, delay);
}

void ReviewLayer::FillVocab() {
    if (!_scrollViewContentVocab) return;
    for (const DataContainers::DialogueData& line : _gameDataManager->VocabLearnedList()) {
        if (line.English.empty() || line.Japanese.empty()) continue;
        Engine::GameObject* copy = GetWorld().Instantiate(_vocabCell.path, _scrollViewContentVocab);
        if (!copy) continue;
        if (auto* cell = copy->GetComponent<VocabViewCell>()) {
            cell->setEnglishVocab(line.English);
            cell->setJapaneseVocab(line.Japanese);
        }
        copy->Rect().localScale = {1, 1};
        copy->SetActive(true);
    }
}

void ReviewLayer::NextButtonCallback() {
    if (_gameDataManager) _gameDataManager->ClearData();
}

void ResultsSequence::ShowReviewLayer() {
    if (_vocabLearnedScreen) _vocabLearnedScreen->SetActive(false);
    if (_reviewLayer) _reviewLayer->SetActive(true);
}

}  // namespace Vell::UI
