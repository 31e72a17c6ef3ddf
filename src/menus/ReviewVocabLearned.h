#pragma once
// The vocabulary-learned screen: the challenge's key words appear one after
// another, each fading in and gliding from a common start point to its row,
// while the score counts up by _scorePerWord per word.
//
// ReviewVocabLearned is single per scene: one created while another lives
// destroys its own object. When it starts it finds the game data manager
// ("No GameDataManager specified", std::runtime_error, when absent),
// remembers the item template's size and takes VocabLearnedList as the
// words. TransitionInCompleted (the entry transition has ended) creates the
// items (each at ItemStartPosition under _vocabContainer) and starts
// AnimateVocabItems, which for item i in order: fades it in; counts the score
// from its current value to + _scorePerWord along _scoreTween, the label
// showing the score rounded up; moves the item along _positionTween to
// (width/2, -height/2 - height*i); from the fourth item on moves
// _scrollviewRect up by 50 and makes it 50 taller; then waits for the score,
// then the move, then 1 s. A curve's duration is the time of its last key.
// Positions are given with y growing upward from the container's top-left
// corner (row i at y = -height/2 - height*i, the start point just above the
// top edge); GetItemPosition turns them into canvas units (y down), so the
// rows stack downward. The items' anchors and pivot: top-left and centre.
//
// ReviewVocabLearnedItem: transparency 0 when created (its CanvasGroup);
// SetDialogue sets the labels; FadeIn runs the transparency along _fadeCurve.
//
// Scene fields: "_scoreTween", "_positionTween" (curves, default a line from
// (0,0) to (1,1)), "_scorePerWord", "_scrollviewRect", "_itemTemplate",
// "_vocabContainer", "_scoreText"; the item's "_english", "_japanese",
// "_fadeCurve", "_cGroup".
#include <string>
#include <vector>

#include "content/DialogueData.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Task.h"
#include "engine/rx/Subscription.h"
#include "engine/tween/AnimationCurve.h"

namespace Vell::Engine {
class CanvasGroup;
class RichTextLabel;
}  // namespace Vell::Engine
namespace Vell::GameControllers {
class GameDataManager;
}

namespace Vell::UI {

class ReviewVocabLearnedItem : public Engine::Component {
public:
    void SetDialogue(const DataContainers::DialogueData& data);
    void FadeIn();
    bool IsFading() const { return _fading; }

    Engine::RichTextLabel* _english = nullptr;
    Engine::RichTextLabel* _japanese = nullptr;
    Engine::AnimationCurve _fadeCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
    Engine::CanvasGroup* _cGroup = nullptr;

protected:
    void Awake() override;

private:
    Engine::Task Fade();
    bool _fading = false;
};

class ReviewVocabLearned : public Engine::Component {
public:
    static constexpr float VisibleAreaStep = 50;

    void InitialiseVocabLearned(std::vector<DataContainers::DialogueData> vocabLearned);
    void TransitionInCompleted();
    // (width/2, y) in y-up terms, as an anchored position in canvas units.
    Engine::Vector2 GetItemPosition(float y) const;
    Engine::Vector2 ItemStartPosition() const { return GetItemPosition(_itemSize.y * 0.5f); }
    float Score() const { return _score; }
    const std::vector<ReviewVocabLearnedItem*>& Items() const { return _vocabItems; }
    bool IsAnimating() const { return _animating; }

    Engine::AnimationCurve _scoreTween = Engine::AnimationCurve::Linear(0, 0, 1, 1);
    Engine::AnimationCurve _positionTween = Engine::AnimationCurve::Linear(0, 0, 1, 1);
    float _scorePerWord = 10;
    Engine::GameObject* _scrollviewRect = nullptr;
    Engine::ResourcePath _itemTemplate;
    Engine::GameObject* _vocabContainer = nullptr;
    Engine::RichTextLabel* _scoreText = nullptr;
    GameControllers::GameDataManager* _gameDataManager = nullptr;

protected:
    void Awake() override;
    void Start() override;

private:
    void CreateAllVocabItems();
    Engine::Task AnimateVocabItems();
    Engine::Task AnimateScore(float target);
    Engine::Task AnimatePosition(Engine::GameObject* item, Engine::Vector2 to);

    float _score = 0;
    Engine::Vector2 _itemSize{0, 0};
    std::vector<DataContainers::DialogueData> _vocabLearned;
    std::vector<ReviewVocabLearnedItem*> _vocabItems;
    bool _animating = false;
    bool _duplicate = false;
    Engine::Rx::Subscription _instance;
};

}  // namespace Vell::UI
