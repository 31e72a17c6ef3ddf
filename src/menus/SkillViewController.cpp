/*
 * Fills scroll lists with copies of cell templates: one per stored skill, one per stored word, and
 * a fixed ladder of numbered boxes. The three list components look up their data manager in Awake,
 * unless one is already set, and throw in Start if there is still none; AddCell then makes the
 * copies. The skill and vocabulary lists fill within Start, while the ladder is built by a frame
 * task that a later enable can start again. A tap on a skill cell hands its header and progress to
 * SpecificSkillView.
 */
#include "menus/SkillViewController.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/text/RichTextLabel.h"
#include "menus/LandingMenuController.h"
#include "menus/SkillViewCell.h"
#include "menus/VocabViewCell.h"
#include "persistence/IUserDataManager.h"

namespace Vell::UI {

namespace {

constexpr const char* kNoUserDataManager = "No UserDataManager specified";

// Gives null both when the world has no container and when the container has no binding. Awake
// accepts that null, and the failure is raised in Start, so a manager may still be assigned
// between the two.
GameControllers::IUserDataManager* ResolveUserData(Engine::World& world) {
    auto* container = world.Services().TryGet<Engine::Di::Container>();
    return container ? container->TryResolve<GameControllers::IUserDataManager>() : nullptr;
}

// A copy of the template under content, at scale 1 and shown; null when the template cannot be made.
Engine::GameObject* AddCell(Engine::World& world, const Engine::ResourcePath& cell, Engine::GameObject* content) {
    if (!content) return nullptr;
    Engine::GameObject* copy = world.Instantiate(cell.path, content);
    if (!copy) return nullptr;
    copy->Rect().localScale = {1, 1};
    copy->SetActive(true);
    return copy;
}

}  // namespace

// Adds to the current height, so it must run once for each cell made. With a cell height of 100
// and a spacing of 10, three calls add 330. Content without a grid keeps its size.
void GrowContentByOneCell(Engine::GameObject& content) {
    auto* grid = content.GetComponent<Engine::GridLayoutGroup>();
    if (!grid) return;
    content.Rect().sizeDelta.y += grid->CellSize().y + grid->Spacing().y;
}

void SkillViewController::Awake() {
    if (!_userDataManager) _userDataManager = ResolveUserData(GetWorld());
}

void SkillViewController::Start() {
    if (!_userDataManager) throw std::runtime_error(kNoUserDataManager);
    fillSkillBars();
}

void SkillViewController::fillSkillBars() {
    if (_emptyNote) _emptyNote->SetActive(_userDataManager->SkillList().empty());
    for (const DataContainers::SkillData& skill : _userDataManager->SkillList()) {
        Engine::GameObject* copy = AddCell(GetWorld(), _skillCell, _scrollViewContent);
        // A cell that could not be made is skipped before the content grows, so the height matches
        // the cells that exist.
        if (!copy) continue;
        // Header and progress are taken as local values because the tap listener captures them by
        // copy. A tap comes long after this loop, and must not depend on the list entry still
        // being there.
        const std::string header = skill.HeaderText.value_or("");
        const int progress = skill.ProgressValue;
        if (auto* cell = copy->GetComponent<SkillViewCell>()) {
            cell->setProgressBarValue(static_cast<float>(progress), 0);
            cell->setSkillHeader(header);
        }
        // A skill without a header keeps the name its copy was created with.
        copy->SetName(header.empty() ? copy->Name() : header);
        if (auto* button = copy->GetComponent<Engine::Button>()) {
            button->OnClick()
                .AddListener([this, header, progress] {
                    // The view is filled before the menu is called, so the panel already holds
                    // this skill when it opens. The menu is looked up at tap time, not captured,
                    // so a menu that is absent then is simply passed over.
                    if (_specificSkillView) _specificSkillView->Show(header, progress);
                    if (auto* menu = LandingMenuController::Find(GetWorld())) menu->SpecificSkillCallback();
                })
                .AddTo(button->Disposables());
            if (auto* menu = LandingMenuController::Find(GetWorld())) menu->HookPressFeedback(*button);
        }
        // The content cannot be null here: AddCell returns null for null content, and that case
        // has already continued.
        GrowContentByOneCell(*_scrollViewContent);
    }
}

void VocabViewController::Awake() {
    if (!_userDataManager) _userDataManager = ResolveUserData(GetWorld());
}

void VocabViewController::Start() {
    if (!_userDataManager) throw std::runtime_error(kNoUserDataManager);
    addVocabText();
}

void VocabViewController::addVocabText() {
    if (_emptyNote) _emptyNote->SetActive(_userDataManager->VocabList().empty());
    for (const DataContainers::VocabData& word : _userDataManager->VocabList()) {
        Engine::GameObject* copy = AddCell(GetWorld(), _vocabCell, _scrollViewContent);
        if (!copy) continue;
        if (auto* cell = copy->GetComponent<VocabViewCell>()) {
            // A missing field becomes empty text, so an incomplete word still gets its cell. An
            // empty audio location also hides the cell's audio button.
            cell->setEnglishVocab(word.English.value_or(""));
            cell->setJapaneseVocab(word.Japanese.value_or(""));
            cell->setAudioLocation(word.AudioLocation.value_or(""));
        }
        GrowContentByOneCell(*_scrollViewContent);
    }
}

void SpecificSkillView::Show(const std::string& header, int progressValue) {
    if (_skillCell) {
        _skillCell->setSkillHeader(header);
        // Shown before its panel slides in (while it is off): the bar is set, not animated.
        if (Engine::Slider* bar = _skillCell->ProgressBar()) bar->SetValue(static_cast<float>(progressValue));
    }
    if (_description) {
        // Header "Reading" with progress 40 gives "Reading: 40 / 100".
        _description->SetText(header + ": " + std::to_string(progressValue) + " / 100");
    }
}

void LevelView::setLevelNumber(int n) {
    if (_levelNumber) _levelNumber->SetText(std::to_string(n));
}

void LevelView::setCurrentLevel() {
    if (_levelIndicator) _levelIndicator->SetActive(true);
}

void LevelManager::Awake() {
    if (!_userDataManager) _userDataManager = ResolveUserData(GetWorld());
}

void LevelManager::Start() {
    if (!_userDataManager) throw std::runtime_error(kNoUserDataManager);
    // Set only after the manager check has passed, so if Start throws, later enables build
    // nothing.
    _started = true;
    StartTask(setCurrentLevel(), "setCurrentLevel");
}

void LevelManager::OnEnable() {
    // An enable that comes before Start does nothing, since Start launches the first build itself.
    // Once built, the ladder is not built again.
    if (_started && !_built) StartTask(setCurrentLevel(), "setCurrentLevel");
}

Engine::Task LevelManager::setCurrentLevel() {
    co_await Engine::NextFrame{};
    // Start and a following enable can both have a task waiting for the next frame. The first to
    // resume builds the ladder, and this second check makes the other leave instead of adding the
    // boxes twice.
    if (_built) co_return;
    // No wait follows this line, so the loop runs in one go and cannot be cut off between boxes by
    // a switched-off panel.
    _built = true;
    for (int n = 1; n <= Levels; ++n) {
        Engine::GameObject* copy = AddCell(GetWorld(), _levelBox, _scrollViewContent);
        if (!copy) continue;
        copy->SetSiblingIndex(0);
        if (auto* box = copy->GetComponent<LevelView>()) {
            box->setLevelNumber(n);
            if (n == 1) box->setCurrentLevel();
        }
    }
}

}  // namespace Vell::UI
