/*
 * Builds the list of sentence cards and runs the read-through over them. PopulateView sets the
 * margins and adds the cards, and a play event starts one task that awaits each card in turn. A
 * pause stops that task and the current card, and remembers the card in _pausedCard, from which
 * the next run continues. _isPlaying keeps a second run from starting beside the first.
 */
#include "review/ScrollingDialogue.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "review/SentenceViewModel.h"
#include "services/events/EventController.h"
#include "services/events/ReviewScreenEvents.h"

namespace Vell::UI {

using ReviewScreenEvents::PlayPauseEvent;

void ScrollingDialogue::Awake() {
    if (auto* bus = Events::EventController::Instance(GetWorld())) {
        bus->SubscribeScoped(Events::EventDelegate<PlayPauseEvent>(this, &ScrollingDialogue::OnPlayPauseEvent))
            .AddTo(Disposables());
    }
}

void ScrollingDialogue::PopulateView(const std::vector<SentenceModel>& sentenceModels, const std::string& playerName) {
    _playerName = playerName;
    if (_scrollContentPanel) {
        if (auto* layout = _scrollContentPanel->GetComponent<Engine::VerticalLayoutGroup>()) {
            // Width used when no Canvas is found above this object. With the default ratio of 0.09
            // it gives 67.5, which is cut to a margin of 67.
            float screenWidth = 750;
            if (auto* canvas = Owner().GetComponentInParent<Engine::Canvas>()) {
                screenWidth = canvas->ReferenceResolution().x;
            }
            const float margin = std::trunc(screenWidth * _paddingScreenWidthRatio);
            Engine::Padding padding = layout->GetPadding();
            padding.left = margin;
            padding.right = margin;
            layout->SetPadding(padding);
        }
    }
    for (const SentenceModel& model : sentenceModels) AddSentenceViewToScrollView(model);
}

void ScrollingDialogue::AddSentenceViewToScrollView(const SentenceModel& model) {
    Engine::GameObject* copy = GetWorld().Instantiate(_sentenceView.path, _scrollContentPanel);
    if (!copy) return;  // logged by Instantiate
    auto* card = copy->GetComponent<SentenceViewModel>();
    if (!card) {
        Engine::Log::Error("ScrollingDialogue: the card template " + _sentenceView.path + " has no sentence card");
        GetWorld().Destroy(copy);
        return;
    }
    copy->SetName("Sentence " + std::to_string(_cards.size() + 1));
    copy->Rect().localScale = {1, 1};
    copy->SetActive(true);
    card->PopulateView(model, _playerName);
    _cards.push_back(card);
    // An inactive list starts no task, so cards added then are not coloured from here.
    if (Owner().ActiveInHierarchy()) StartTask(ColourWordsNextFrame(card), "ColourWords");
}

Engine::Task ScrollingDialogue::ColourWordsNextFrame(SentenceViewModel* card) {
    co_await Engine::NextFrame{};
    card->HighlightIncorrectWords();
    card->HighlightCorrectWords();
}

void ScrollingDialogue::OnPlayPauseEvent(PlayPauseEvent& evt) {
    if (evt.isPlaying()) {
        Engine::Log::Info("isPlaying");
        if (_isPlaying) {
            Engine::Log::Info("Currently playing. Waiting until it is finished.");
            return;
        }
        _readThrough = StartTask(HighlightDialogueWithDelays(), "HighlightDialogueWithDelays");
    } else {
        Engine::Log::Info("!isPlaying");
        if (_readThrough.IsValid()) StopHighlightingDialogue();
    }
}

Engine::Task ScrollingDialogue::HighlightDialogueWithDelays() {
    _isPlaying = true;
    // When resuming, cards before the paused one are passed over. Paused on the third of five
    // cards, the loop skips two, clears skipping at the third and then runs cards three to five.
    bool skipping = _pausedCard != nullptr;
    for (SentenceViewModel* card : _cards) {
        if (skipping) {
            if (card != _pausedCard) continue;
            skipping = false;
        }
        _currentCard = card;
        _pausedCard = nullptr;
        co_await card->StartReadThrough();
    }
    _currentCard = nullptr;
    _isPlaying = false;
    _onReadThroughEnded.Invoke();
}

// The list's task is stopped before the card's. The card's handle also ends on a pause, and a loop
// still awaiting it could move on to the next card.
void ScrollingDialogue::StopHighlightingDialogue() {
    _readThrough.Stop();
    if (_currentCard) _currentCard->StopHighlightingDialogue();
    _isPlaying = false;
    // After a completed run _currentCard is null, so a pause at that point leaves nothing to
    // resume and the next run begins at the first card.
    _pausedCard = _currentCard;
}

}  // namespace Vell::UI
