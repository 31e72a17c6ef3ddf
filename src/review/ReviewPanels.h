#pragma once
// The controllers of the two review scenes: "Review" (ConversationReviewPanel)
// and "Review_Old" (ReviewPanel).
//
// Each is a single instance: one created while another exists destroys its
// own object. When it starts it finds the game data manager (the object
// named "GameDataManager", else the long-lived one the container hands out;
// without one it logs "No GameDataManager specified" and the list stays
// empty), builds the card models and fills the list _scrollingDialogueView
// with them for its player name.
//
// NextButtonCallback clears the challenge data. The conversation review then
// opens "EpisodeUnlocked" while State.EpisodeJustUnlocked is set, otherwise
// the scene of the LoadScene component on its object (scene field
// _loadScene overrides which one); the older review only clears (its scene
// binds the change to the same button).
#include <string>

#include "engine/core/Component.h"
#include "review/ReviewModels.h"

namespace Vell::Engine::Di {
class Container;
}
namespace Vell::GameControllers {
class GameDataManager;
class LoadScene;
}  // namespace Vell::GameControllers
namespace Vell::Store {
class App;
}

namespace Vell::UI {

class ScrollingDialogue;

class ReviewPanelBase : public Engine::Component {
public:
    void Inject(Engine::Di::Container& container);
    void SetServices(Store::App* app, GameControllers::GameDataManager* gameDataManager) {
        _app = app;
        _injectedGameDataManager = gameDataManager;
    }
    GameControllers::GameDataManager* GameData() const { return _gameDataManager; }
    const std::string& PlayerName() const { return _playerName; }

protected:
    explicit ReviewPanelBase(std::string playerName) : _playerName(std::move(playerName)) {}
    void Awake() override;
    void Start() override;
    virtual std::vector<SentenceModel> BuildModels(const GameControllers::GameDataManager& data) const = 0;
    // Whether another panel of the same type was there first.
    virtual bool IsDuplicate() const = 0;
    void ClearChallengeData();

public:
    // Scene fields.
    ScrollingDialogue* _scrollingDialogueView = nullptr;
    GameControllers::LoadScene* _loadScene = nullptr;
    Store::App* _app = nullptr;
    GameControllers::GameDataManager* _injectedGameDataManager = nullptr;
    GameControllers::GameDataManager* _gameDataManager = nullptr;
    std::string _playerName;
    // Set once this panel has taken the single-instance place.
    bool _claimed = false;
};

class ConversationReviewPanel : public ReviewPanelBase {
public:
    static constexpr const char* DefaultPlayerName = "Kenji";
    ConversationReviewPanel() : ReviewPanelBase(DefaultPlayerName) {}
    std::vector<SentenceModel> convertToWordBasedDataModel(const GameControllers::GameDataManager& data) const;
    void NextButtonCallback();

protected:
    std::vector<SentenceModel> BuildModels(const GameControllers::GameDataManager& data) const override {
        return convertToWordBasedDataModel(data);
    }
    bool IsDuplicate() const override;
};

class ReviewPanel : public ReviewPanelBase {
public:
    static constexpr const char* DefaultPlayerName = "Hiroto";
    ReviewPanel() : ReviewPanelBase(DefaultPlayerName) {}
    std::vector<SentenceModel> convertToWordBasedDataModel(const GameControllers::GameDataManager& data) const;
    void NextButtonCallback();

protected:
    std::vector<SentenceModel> BuildModels(const GameControllers::GameDataManager& data) const override {
        return convertToWordBasedDataModel(data);
    }
    bool IsDuplicate() const override;
};

}  // namespace Vell::UI
