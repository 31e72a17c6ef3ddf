/*
 * Turns word indexes and texts into effects on a label through a TMAnimationContainer, and lights
 * the words of a line in turn over a given time. Awake or SetTmUGUI makes the container; without
 * one the word operations do nothing. BeginAnimation starts a LightWords task that calls
 * HighlightWord for one word after another, and StopAnimating ends that task before the fades it
 * started. The dialogue component only checks that its label is set.
 */
#include "effects/WordHighlighters.h"

#include <cmath>

#include "effects/WordSpokenAnimator.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace Vell::UI {

// ---------------------------------------------------------------- TMWordHighlighter

void TMWordHighlighter::Awake() {
    if (!_tmUGUI) {
        Engine::Log::Error(NoTextMessage);
        return;
    }
    _animCont = std::make_unique<TMAnimationContainer>(*this, _tmUGUI);
}

void TMWordHighlighter::SetTmUGUI(Engine::RichTextLabel* label) {
    _tmUGUI = label;
    // Replacing the container destroys the old one, which stops its effects and puts a shaking
    // label back in place. Colours already written to the old label stay.
    _animCont = label ? std::make_unique<TMAnimationContainer>(*this, label) : nullptr;
}

void TMWordHighlighter::HighlightIncorrectWord(int wordIndex) {
    if (_animCont) _animCont->SetWordColor(wordIndex, Engine::RichTextLabel::ToColor32(_incorrectWordColor));
}

void TMWordHighlighter::HighlightCorrectWord(int wordIndex) {
    if (_animCont) _animCont->SetWordColor(wordIndex, Engine::RichTextLabel::ToColor32(_correctWordColor));
}

void TMWordHighlighter::HighlightWord(int wordIndex) {
    if (_animCont) _animCont->FadeWordColor(wordIndex, _highlightColor, _highlightCurve, {});
}

void TMWordHighlighter::HighlightWord(const std::string& word) {
    if (_animCont) _animCont->FadeWordColor(word, _highlightColor, _highlightCurve, true, {});
}

void TMWordHighlighter::ShakeIncorrectWord(int wordIndex) {
    if (_animCont) _animCont->ShakeIncorrectWord(wordIndex);
}

void TMWordHighlighter::StopAllAnimations() {
    if (_animCont) _animCont->StopAllAnimations();
}

std::unique_ptr<ChallengeUtility::ITextAnimationContainer> TMWordHighlighter::CreateAnimationContainer(
    Engine::Component& owner) {
    if (!_tmUGUI) {
        Engine::Log::Error(NoTextMessage);
        return nullptr;
    }
    // A separate container with its own keys: stopping its effects does not stop those of
    // _animCont, and both can colour the same word.
    return std::make_unique<TMAnimationContainer>(owner, _tmUGUI);
}

std::unique_ptr<ChallengeUtility::IWordSpokenAnimator> TMWordHighlighter::CreateWordSpokenAnimator(
    ChallengeUtility::ITextAnimationContainer& container, Engine::Component& host, Engine::Color highlight,
    Engine::Color dim, Engine::Color wrongWord, Engine::Color reviewCorrect) {
    return std::make_unique<WordSpokenAnimator>(container, host, highlight, dim, wrongWord, reviewCorrect);
}

// ---------------------------------------------------------------- AnimatedWordHighlighter

void AnimatedWordHighlighter::Awake() {
    // A highlighter that is already assigned wins over the one found on the same object.
    if (!_tmWordHighlighter) _tmWordHighlighter = Owner().GetComponent<TMWordHighlighter>();
    if (!_tmWordHighlighter) Engine::Log::Error("AnimatedWordHighlighter: no TMWordHighlighter beside it");
}

void AnimatedWordHighlighter::BeginAnimation(float timeToComplete) {
    if (_wordTask.IsRunning()) _wordTask.Stop();
    Engine::RichTextLabel* label = _tmWordHighlighter ? _tmWordHighlighter->TmUGUI() : nullptr;
    if (!label) {
        Engine::Log::Error("AnimatedWordHighlighter: no label to light");
        return;
    }
    label->Rebuild();
    // An infinite time would make the wait after the first word endless.
    if (!std::isfinite(timeToComplete) || timeToComplete < 0) timeToComplete = 0;
    const int count = label->WordCount();
    // Adding 4 keeps the divisor above zero for an empty label and finishes the words early: 6
    // words in 5 s give 0.5 s each, so the last one lights at 2.5 s.
    _wordTask = StartTask(LightWords(static_cast<double>(timeToComplete) / (count + 4), count), "LightWords");
}

Engine::Task AnimatedWordHighlighter::LightWords(double perWord, int count) {
    for (int k = 0; k < count; ++k) {
        if (_tmWordHighlighter) _tmWordHighlighter->HighlightWord(k);
        co_await Engine::WaitForSeconds{perWord};
    }
}

void AnimatedWordHighlighter::StopAnimating() {
    // Once the last word's wait is over this returns early, so the lit words keep their highlight.
    if (!_wordTask.IsRunning()) return;
    _wordTask.Stop();
    if (_tmWordHighlighter) _tmWordHighlighter->StopAllAnimations();
    _wordTask = {};
}

// ---------------------------------------------------------------- DialogueWordHighlighter

void DialogueWordHighlighter::Awake() {
    if (!_tmPro) Engine::Log::Error(NoTextMessage);
}

}  // namespace Vell::UI
