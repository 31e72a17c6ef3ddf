#pragma once
// The review's scrolling list of sentence cards, and its read-through.
//
// PopulateView sets the content's left and right padding to the screen width
// times paddingScreenWidthRatio (whole units) and adds one card per model, in
// order, named "Sentence 1", "Sentence 2", ...; one frame after a card is added its wrong and right words are
// coloured. A card template that cannot be copied gives no card.
//
// PlayPauseEvent (heard from creation to destruction): true starts the
// read-through, which runs each card's HighlightDialogue() in list order and
// then raises onReadThroughEnded; false pauses it, keeping the card and word
// it reached, and the next true resumes there. A true while it runs is
// logged ("Currently playing. Waiting until it is finished.") and ignored.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"
#include "engine/core/Task.h"
#include "engine/core/FieldCodec.h"
#include "review/ReviewModels.h"

namespace Vell::Engine {
class GameObject;
}
namespace Vell::ReviewScreenEvents {
class PlayPauseEvent;
}

namespace Vell::UI {

class SentenceViewModel;

class ScrollingDialogue : public Engine::Component {
public:
    void PopulateView(const std::vector<SentenceModel>& sentenceModels, const std::string& playerName);
    void AddSentenceViewToScrollView(const SentenceModel& model);
    void OnPlayPauseEvent(ReviewScreenEvents::PlayPauseEvent& evt);

    const std::vector<SentenceViewModel*>& Cards() const { return _cards; }
    bool IsPlaying() const { return _isPlaying; }
    SentenceViewModel* PausedCard() const { return _pausedCard; }
    const std::string& PlayerName() const { return _playerName; }
    Engine::EditorEvent<>& OnReadThroughEnded() { return _onReadThroughEnded; }

protected:
    void Awake() override;

private:
    friend void RegisterReviewComponents();
    Engine::Task HighlightDialogueWithDelays();
    Engine::Task ColourWordsNextFrame(SentenceViewModel* card);
    void StopHighlightingDialogue();

    Engine::ResourcePath _sentenceView;
    Engine::GameObject* _scrollContentPanel = nullptr;
    float _paddingScreenWidthRatio = 0.09f;
    Engine::EditorEvent<> _onReadThroughEnded;

    std::string _playerName;
    std::vector<SentenceViewModel*> _cards;
    bool _isPlaying = false;
    SentenceViewModel* _currentCard = nullptr;
    SentenceViewModel* _pausedCard = nullptr;
    Engine::TaskHandle _readThrough;
};

}  // namespace Vell::UI
