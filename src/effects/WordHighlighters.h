#pragma once
// Components that colour the words of a rich-text label.
//
//   TMWordHighlighter        on a label: lights, colours and shakes words by
//                            index through its own text animation container;
//                            makes the containers and spoken-word animators
//                            the challenge controllers use on the same label.
//   AnimatedWordHighlighter  beside a TMWordHighlighter: lights the words one
//                            after another while a line is only listened to.
//   DialogueWordHighlighter  a label and a highlight colour (checked at creation).
//
// A highlighter without its label logs an error when it is created and its
// operations then do nothing.
#include <memory>
#include <string>

#include "challenge/presentation/PresentationInterfaces.h"
#include "effects/TMAnimationContainer.h"
#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/core/Types.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/ui/text/RichTextLabel.h"

namespace Vell::UI {

class TMWordHighlighter : public Engine::Component, public ChallengeUtility::IWordHighlighter {
public:
    static constexpr const char* NoTextMessage = "TMWordHighlighter: the text object (_tmUGUI) has not been set";

    Engine::RichTextLabel* TmUGUI() const { return _tmUGUI; }
    void SetTmUGUI(Engine::RichTextLabel* label);
    Engine::Color HighlightColor() const override { return _highlightColor; }
    void SetHighlightColor(Engine::Color color) { _highlightColor = color; }
    Engine::Color IncorrectWordColor() const override { return _incorrectWordColor; }
    void SetIncorrectWordColor(Engine::Color color) { _incorrectWordColor = color; }
    Engine::Color CorrectWordColor() const { return _correctWordColor; }
    void SetCorrectWordColor(Engine::Color color) { _correctWordColor = color; }
    const Engine::AnimationCurve& HighlightCurve() const { return _highlightCurve; }
    void SetHighlightCurve(Engine::AnimationCurve curve) { _highlightCurve = std::move(curve); }

    // Word k in the wrong-word / right-word colour at once.
    void HighlightIncorrectWord(int wordIndex);
    void HighlightCorrectWord(int wordIndex);
    // Fades word k toward the highlight colour along the highlight curve.
    void HighlightWord(int wordIndex);
    // The same for every word equal to word, ignoring case.
    void HighlightWord(const std::string& word);
    void ShakeIncorrectWord(int wordIndex);
    void StopAllAnimations() override;

    // Null before the highlighter was created with a label.
    TMAnimationContainer* Container() const { return _animCont.get(); }

    std::unique_ptr<ChallengeUtility::ITextAnimationContainer> CreateAnimationContainer(Engine::Component& owner) override;
    std::unique_ptr<ChallengeUtility::IWordSpokenAnimator> CreateWordSpokenAnimator(
        ChallengeUtility::ITextAnimationContainer& container, Engine::Component& host, Engine::Color highlight,
        Engine::Color dim, Engine::Color wrongWord, Engine::Color reviewCorrect) override;

protected:
    void Awake() override;

private:
    friend void RegisterEffectsComponents();
    void HighlightWordByText(const std::string& word) { HighlightWord(word); }

    Engine::RichTextLabel* _tmUGUI = nullptr;
    Engine::Color _highlightColor{0, 0.8f, 0, 1};
    Engine::Color _incorrectWordColor{0.8f, 0, 0, 1};
    Engine::Color _correctWordColor{0, 0.8f, 0, 1};
    Engine::AnimationCurve _highlightCurve = Engine::AnimationCurve::Linear(0, 0, 0.5f, 0.5f);
    std::unique_ptr<TMAnimationContainer> _animCont;
};

class AnimatedWordHighlighter : public Engine::Component, public ChallengeUtility::IReadingHighlighter {
public:
    // Word 0 at once, then one word every timeToComplete / (n + 4) seconds for
    // the label's n words; the lit words stay lit. Rebuilds the label's words
    // first (their colours return to the label's own).
    void BeginAnimation(float timeToComplete) override;
    // Stops the word task and the highlighter's animations; nothing when no task runs.
    void StopAnimating() override;
    bool IsAnimating() const { return _wordTask.IsRunning(); }
    TMWordHighlighter* Highlighter() const { return _tmWordHighlighter; }

protected:
    void Awake() override;

private:
    friend void RegisterEffectsComponents();
    Engine::Task LightWords(double perWord, int count);

    TMWordHighlighter* _tmWordHighlighter = nullptr;
    Engine::TaskHandle _wordTask;
};

class DialogueWordHighlighter : public Engine::Component {
public:
    static constexpr const char* NoTextMessage = "DialogueWordHighlighter: no text object has been assigned (_tmPro)";
    Engine::RichTextLabel* Text() const { return _tmPro; }
    Engine::Color HighlightColor() const { return _highlightColor; }

protected:
    void Awake() override;

private:
    friend void RegisterEffectsComponents();
    Engine::RichTextLabel* _tmPro = nullptr;
    Engine::Color _highlightColor{0, 0.8f, 0, 1};
};

}  // namespace Vell::UI
