/*
 * Plays the learned words one at a time. TransitionInCompleted builds an invisible item for every
 * word, then a single sequence task walks the list and, per word, runs the fade, the score count
 * and the glide side by side. Start has to come first, since it supplies the item size that
 * positions depend on and the word list. The running score is shared state: a word's count begins
 * where the last one ended.
 */
#include "menus/ReviewVocabLearned.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/text/RichTextLabel.h"
#include "persistence/GameDataManager.h"

namespace Vell::UI {

// ---- item ----------------------------------------------------------------

void ReviewVocabLearnedItem::Awake() {
    if (!_cGroup) _cGroup = Owner().GetComponent<Engine::CanvasGroup>();
    // Items are all created before the first one plays, so they stay transparent until their turn
    // comes.
    if (_cGroup) _cGroup->SetAlpha(0);
}

void ReviewVocabLearnedItem::SetDialogue(const DataContainers::DialogueData& data) {
    if (_english) _english->SetText(data.English);
    if (_japanese) _japanese->SetText(data.Japanese);
}

void ReviewVocabLearnedItem::FadeIn() { StartTask(Fade(), "FadeIn"); }

Engine::Task ReviewVocabLearnedItem::Fade() {
    _fading = true;
    const float duration = _fadeCurve.Duration();
    float t = 0;
    for (;;) {
        co_await Engine::NextFrame{};
        t += static_cast<float>(GetWorld().Clock().DeltaTime());
        // Time is clamped to the curve's end and the exit test comes after the write, so the last
        // frame lands exactly on the final key. With a 1 s curve and 0.4 s frames the curve is
        // read at 0.4, 0.8 and 1.0.
        if (_cGroup) _cGroup->SetAlpha(_fadeCurve(std::min(t, duration)));
        if (t >= duration) break;
    }
    _fading = false;
}

// ---- screen --------------------------------------------------------------

void ReviewVocabLearned::Awake() {
    auto* existing = GetWorld().Services().TryGet<ReviewVocabLearned>();
    if (existing && existing != this) {
        // The flag makes Start and TransitionInCompleted do nothing on this object, should they
        // still be called after the destroy request.
        _duplicate = true;
        GetWorld().Destroy(&Owner());
        return;
    }
    _instance = GetWorld().Services().SetScoped<ReviewVocabLearned>(*this);
    if (auto* container = GetWorld().Services().TryGet<Engine::Di::Container>()) {
        if (!_gameDataManager) _gameDataManager = container->TryResolve<GameControllers::GameDataManager>();
    }
}

void ReviewVocabLearned::Start() {
    if (_duplicate) return;
    if (!_gameDataManager) throw std::runtime_error("No GameDataManager specified");
    // The template's size: from a copy made and dropped at once.
    if (Engine::GameObject* probe = GetWorld().Instantiate(_itemTemplate.path, _vocabContainer)) {
        // The size must be known before items are placed: the start point and the row positions
        // are both computed from it.
        _itemSize = probe->Rect().sizeDelta;
        GetWorld().Destroy(probe);
    }
    // This replaces whatever InitialiseVocabLearned stored earlier, so a custom list has to be set
    // after Start and before TransitionInCompleted.
    _vocabLearned = _gameDataManager->VocabLearnedList();
}

void ReviewVocabLearned::InitialiseVocabLearned(std::vector<DataContainers::DialogueData> vocabLearned) {
    _vocabLearned = std::move(vocabLearned);
}

// Flips the sign of y. For items 200 wide and 40 high the start point (y = 20) becomes (100, -20),
// row 0 (y = -20) becomes (100, 20) and row 2 (y = -100) becomes (100, 100).
Engine::Vector2 ReviewVocabLearned::GetItemPosition(float y) const { return {_itemSize.x * 0.5f, -y}; }

void ReviewVocabLearned::TransitionInCompleted() {
    // A repeated call is ignored while the sequence runs or once items exist, so the words are
    // neither duplicated nor scored twice.
    if (_duplicate || _animating || !_vocabItems.empty()) return;
    CreateAllVocabItems();
    StartTask(AnimateVocabItems(), "AnimateVocabItems");
}

void ReviewVocabLearned::CreateAllVocabItems() {
    if (!_vocabContainer) return;
    for (const DataContainers::DialogueData& word : _vocabLearned) {
        Engine::GameObject* copy = GetWorld().Instantiate(_itemTemplate.path, _vocabContainer);
        if (!copy) continue;
        auto* item = copy->GetComponent<ReviewVocabLearnedItem>();
        if (!item) {
            GetWorld().Destroy(copy);
            continue;
        }
        item->SetDialogue(word);
        copy->Rect().anchoredPosition = ItemStartPosition();
        copy->SetActive(true);
        _vocabItems.push_back(item);
    }
}

Engine::Task ReviewVocabLearned::AnimateScore(float target) {
    const float start = _score;
    const float duration = _scoreTween.Duration();
    float t = 0;
    for (;;) {
        co_await Engine::NextFrame{};
        t += static_cast<float>(GetWorld().Clock().DeltaTime());
        _score = start + (target - start) * _scoreTween(std::min(t, duration));
        // Rounding up affects the label alone; _score keeps its fraction. Counting from 10 to 20,
        // a value of 10.2 shows as 11.
        if (_scoreText) _scoreText->SetText(std::to_string(static_cast<long long>(std::ceil(_score))));
        if (t >= duration) break;
    }
}

Engine::Task ReviewVocabLearned::AnimatePosition(Engine::GameObject* item, Engine::Vector2 to) {
    Engine::Weak<Engine::GameObject> alive(item);
    const Engine::Vector2 from = ItemStartPosition();
    const float duration = _positionTween.Duration();
    float t = 0;
    for (;;) {
        co_await Engine::NextFrame{};
        t += static_cast<float>(GetWorld().Clock().DeltaTime());
        float k = _positionTween(std::min(t, duration));
        // If the item is destroyed midway the loop still runs out its time, so the sequence
        // waiting on this task carries on.
        if (Engine::GameObject* still = alive.Get()) {
            still->Rect().anchoredPosition = {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
        }
        if (t >= duration) break;
    }
}

Engine::Task ReviewVocabLearned::AnimateVocabItems() {
    _animating = true;
    for (size_t i = 0; i < _vocabItems.size(); ++i) {
        ReviewVocabLearnedItem* item = _vocabItems[i];
        item->FadeIn();
        // Both tasks are started before either is awaited, so they overlap and the word takes as
        // long as the slower one. Awaiting the score also means _score has reached its target
        // before the next word adds to it.
        Engine::TaskHandle score = StartTask(AnimateScore(_score + _scorePerWord));
        const Engine::Vector2 row = GetItemPosition(-_itemSize.y * 0.5f - _itemSize.y * static_cast<float>(i));
        Engine::TaskHandle move = StartTask(AnimatePosition(&item->Owner(), row));
        // The first three rows leave the view as it is. From index 3 on, the rect moves up and
        // grows by the same step per word, so after five words it is 100 higher and 100 taller.
        if (i >= 3 && _scrollviewRect) {
            _scrollviewRect->Rect().anchoredPosition.y -= VisibleAreaStep;  // up: canvas y grows downward
            _scrollviewRect->Rect().sizeDelta.y += VisibleAreaStep;
        }
        co_await score;
        co_await move;
        co_await Engine::WaitForSeconds{1.0};
    }
    _animating = false;
}

}  // namespace Vell::UI
