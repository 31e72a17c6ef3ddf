/*
 * Sets up a review scene and handles leaving it. Awake takes the single-instance place and gathers
 * services, Start chooses the game data manager and passes the built card models to the scrolling
 * list, and the next-button callback clears the data and may load a scene. Start depends on the
 * _claimed flag from Awake, and ClearChallengeData does nothing until Start has stored
 * _gameDataManager. Both panel types share this flow and differ in their model builder and in what
 * follows the clearing.
 */
#include "review/ReviewPanels.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "navigation/CommonPaths.h"
#include "navigation/LoadScene.h"
#include "persistence/GameDataManager.h"
#include "review/ScrollingDialogue.h"
#include "store/App.h"

namespace Vell::UI {

namespace {

// Only a panel with _claimed set counts, so when two wake in turn the first finds none and claims,
// and the second then finds the first. Objects already marked for destruction are passed over, so
// a departing panel does not block its successor. The callback cannot end the walk, so found makes
// the remaining visits return at once.
template <class Panel>
bool AnotherInstance(const Panel& self) {
    bool found = false;
    self.GetWorld().ForEachObject([&](Engine::GameObject& object) {
        if (found || object.IsDestroyRequested()) return;
        if (auto* other = object.GetComponent<Panel>(); other && other != &self && other->_claimed) found = true;
    });
    return found;
}

}  // namespace

void ReviewPanelBase::Inject(Engine::Di::Container& container) {
    // Fills only null pointers, so services given earlier through SetServices are kept.
    if (!_app) _app = container.TryResolve<Store::App>();
    if (!_injectedGameDataManager) _injectedGameDataManager = container.TryResolve<GameControllers::GameDataManager>();
}

void ReviewPanelBase::Awake() {
    if (IsDuplicate()) {
        GetWorld().Destroy(&Owner());
        return;
    }
    _claimed = true;
    if (auto* container = GetWorld().Services().TryGet<Engine::Di::Container>()) Inject(*container);
    if (!_loadScene) _loadScene = Owner().GetComponent<GameControllers::LoadScene>();
}

void ReviewPanelBase::Start() {
    if (!_claimed) return;  // a duplicate, removed at the end of this frame
    Engine::GameObject* named = GetWorld().Find("GameDataManager", true);
    _gameDataManager = named ? named->GetComponent<GameControllers::GameDataManager>() : nullptr;
    if (!_gameDataManager) _gameDataManager = _injectedGameDataManager;
    if (!_gameDataManager) {
        Engine::Log::Error("No GameDataManager specified");
        return;
    }
    if (!_scrollingDialogueView) {
        Engine::Log::Error("Review panel: _scrollingDialogueView is not set");
        return;
    }
    _scrollingDialogueView->PopulateView(BuildModels(*_gameDataManager), _playerName);
}

void ReviewPanelBase::ClearChallengeData() {
    if (_gameDataManager) _gameDataManager->ClearData();
}

// ---------------------------------------------------------------- ConversationReviewPanel

std::vector<SentenceModel> ConversationReviewPanel::convertToWordBasedDataModel(
    const GameControllers::GameDataManager& data) const {
    return ConversationReviewModels(data.OnGoingDialogueList(), data.OnGoingIncorrectWordIndex(),
                                    data.OnGoingCorrectWordIndex(), data.VocabLearnedList());
}

bool ConversationReviewPanel::IsDuplicate() const { return AnotherInstance(*this); }

void ConversationReviewPanel::NextButtonCallback() {
    ClearChallengeData();
    if (!_loadScene) {
        Engine::Log::Error("ConversationReviewPanel: no LoadScene component to leave the review");
        return;
    }
    // A missing app or store counts as not unlocked, which leads to the argument-less OnLoadScene
    // below.
    const bool episodeUnlocked = _app && _app->Store() && _app->Store()->GetState().EpisodeJustUnlocked;
    if (episodeUnlocked) {
        _loadScene->OnLoadScene(GameControllers::SceneNames::EpisodeUnlocked);
    } else {
        _loadScene->OnLoadScene();
    }
}

// ---------------------------------------------------------------- ReviewPanel

std::vector<SentenceModel> ReviewPanel::convertToWordBasedDataModel(const GameControllers::GameDataManager& data) const {
    return OldReviewModels(data.OnGoingDialogueList(), data.VocabLearnedList());
}

bool ReviewPanel::IsDuplicate() const { return AnotherInstance(*this); }

void ReviewPanel::NextButtonCallback() { ClearChallengeData(); }

}  // namespace Vell::UI
