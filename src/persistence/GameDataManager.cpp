/*
 * Collects the played lines and the word results of a challenge in three vectors that run in
 * parallel: entry i of both index lists belongs to line i of the conversation. Adding a line grows
 * the three together and ClearData empties them together, so a word report goes to the line added
 * last. The level-unlock flag arrives separately, through the event subscription made in Start.
 */
#include "persistence/GameDataManager.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "services/events/EventController.h"

namespace Vell::GameControllers {

using Engine::Log;

void GameDataManager::Start() {
    Events::EventController* bus = Events::EventController::Instance(GetWorld());
    if (!bus) {
        Log::Warning("GameDataManager: no event bus; level unlocks will not be noticed");
        return;
    }
    bus->SubscribeScoped(Events::EventDelegate<Controllers::LevelUnlockedEvent>(this, &GameDataManager::OnLevelUnlocked))
        .AddTo(Disposables());
}

void GameDataManager::OnLevelUnlocked(Controllers::LevelUnlockedEvent&) { LevelJustUnlocked = true; }

void GameDataManager::addDialogueToConversation(const DataContainers::DialogueData& dData) {
    _onGoingConversation.push_back(dData);
    _onGoingIncorrectWordIndex.emplace_back();
    _onGoingCorrectWordIndex.emplace_back();
}

void GameDataManager::addIncorrectWordIndexToConversation(int wordIndex) {
    if (_onGoingIncorrectWordIndex.empty()) {
        Log::Warning("GameDataManager: wrong word " + std::to_string(wordIndex) +
                     " reported before any line was recorded; ignored");
        return;
    }
    _onGoingIncorrectWordIndex.back().push_back(wordIndex);
}

void GameDataManager::addCorrectWordIndexToConversation(int wordIndex) {
    // Testing one list covers both, since they grow and empty together; back() on an empty vector
    // would be undefined.
    if (_onGoingCorrectWordIndex.empty()) {
        Log::Warning("GameDataManager: right word " + std::to_string(wordIndex) +
                     " reported before any line was recorded; ignored");
        return;
    }
    auto& wrong = _onGoingIncorrectWordIndex.back();
    // Erases a single entry: with wrong words {3, 5, 3}, a correct 3 leaves {5, 3}.
    if (auto found = std::find(wrong.begin(), wrong.end(), wordIndex); found != wrong.end()) {
        Log::Info("correction for index " + std::to_string(wordIndex));
        wrong.erase(found);
    }
    _onGoingCorrectWordIndex.back().push_back(wordIndex);
}

void GameDataManager::ClearData() {
    _onGoingConversation = {};
    _onGoingIncorrectWordIndex = {};
    _onGoingCorrectWordIndex = {};
}

}  // namespace Vell::GameControllers
