/*
 * Turns word reports into colour fades and shakes on the text container. A correct word outside
 * the key word list is the one case that takes time: a task on the host lights it, waits, then
 * dims it. SetKeyWordInfo opens a line and Stop closes it; the task checks both _stopped and _line
 * after its wait.
 */
#include "effects/WordSpokenAnimator.h"

#include <algorithm>

#include "engine/log/Log.h"

namespace Vell::UI {

WordSpokenAnimator::WordSpokenAnimator(ChallengeUtility::ITextAnimationContainer& container, Engine::Component& host,
                                       Engine::Color highlight, Engine::Color dim, Engine::Color wrongWord,
                                       Engine::Color reviewCorrect)
    : _container(container),
      _host(&host),
      _highlightColor(highlight),
      _dimColor(dim),
      _wrongWordColor(wrongWord),
      _reviewCorrectColor(reviewCorrect) {}

void WordSpokenAnimator::SetKeyWordInfo(std::vector<int> keyWordIndexes) {
    _keyWordsIndexes = std::move(keyWordIndexes);
    // _line keeps its value here, so clearing the flag does not revive a dimming step from before
    // Stop.
    _stopped = false;
}

void WordSpokenAnimator::OnCorrectWordSpoken(int wordIndex) {
    if (std::find(_keyWordsIndexes.begin(), _keyWordsIndexes.end(), wordIndex) != _keyWordsIndexes.end()) {
        _container.FadeWordColor(wordIndex, _highlightColor, FadeSeconds);
        return;
    }
    Engine::Component* host = _host.Get();
    // The first fade is inside the task as well, so without a host the word gets no colour.
    if (!host) {
        Engine::Log::Warning("WordSpokenAnimator: its host is gone; word " + std::to_string(wordIndex) + " not lit");
        return;
    }
    // The line number is copied at the start: a task begun at 3 finds 4 after Stop and skips its
    // dimming.
    host->StartTask(LightThenDim(wordIndex, _line), "WordSpoken");
}

Engine::Task WordSpokenAnimator::LightThenDim(int wordIndex, std::uint64_t line) {
    _container.FadeWordColor(wordIndex, _highlightColor, FadeSeconds);
    co_await Engine::WaitForSeconds{LitSeconds};
    if (_stopped || line != _line) co_return;
    _container.FadeWordColor(wordIndex, _dimColor, FadeSeconds);
}

void WordSpokenAnimator::OnIncorrectWordSpoken(int wordIndex) {
    _container.FadeWordColor(wordIndex, _wrongWordColor, FadeSeconds);
}

void WordSpokenAnimator::OnReviewHighlightCorrectWord(int wordIndex) {
    _container.FadeWordColor(wordIndex, _reviewCorrectColor, FadeSeconds);
}

void WordSpokenAnimator::OnReviewShakeIncorrectWord(int wordIndex) { _container.ShakeIncorrectWord(wordIndex); }

void WordSpokenAnimator::Stop() {
    _stopped = true;
    ++_line;
}

}  // namespace Vell::UI
