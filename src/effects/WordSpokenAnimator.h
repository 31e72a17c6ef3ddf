#pragma once
// How the words of the current line react to the recogniser's word reports
// and to the release of the talk button. A plain object owned by a challenge
// controller (the host of its timed steps); acts through a text animation
// container. Every fade takes 0.01 s.
//
//   correct, blank word  -> highlight colour, stays
//   correct, other word  -> highlight colour, then after 0.5 s the dim colour
//   wrong word           -> wrong-word colour
//   review correct       -> review colour;  review wrong -> shake
//
// Stop() (called when a new line becomes current) cancels every dimming step
// still pending, also one whose 0.5 s end after the next line's
// SetKeyWordInfo: a dimming step belongs to the line it was started for.
#include <cstdint>
#include <vector>

#include "challenge/presentation/PresentationInterfaces.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/core/Types.h"

namespace Vell::UI {

class WordSpokenAnimator : public ChallengeUtility::IWordSpokenAnimator {
public:
    static constexpr float FadeSeconds = 0.01f;
    static constexpr double LitSeconds = 0.5;

    WordSpokenAnimator(ChallengeUtility::ITextAnimationContainer& container, Engine::Component& host,
                       Engine::Color highlight, Engine::Color dim, Engine::Color wrongWord, Engine::Color reviewCorrect);

    void SetKeyWordInfo(std::vector<int> keyWordIndexes) override;
    void OnCorrectWordSpoken(int wordIndex) override;
    void OnIncorrectWordSpoken(int wordIndex) override;
    void OnReviewHighlightCorrectWord(int wordIndex) override;
    void OnReviewShakeIncorrectWord(int wordIndex) override;
    void Stop() override;

    bool IsStopped() const { return _stopped; }
    const std::vector<int>& KeyWordIndexes() const { return _keyWordsIndexes; }

private:
    Engine::Task LightThenDim(int wordIndex, std::uint64_t line);

    ChallengeUtility::ITextAnimationContainer& _container;
    Engine::Weak<Engine::Component> _host;
    Engine::Color _highlightColor, _dimColor, _wrongWordColor, _reviewCorrectColor;
    std::vector<int> _keyWordsIndexes;
    bool _stopped = false;
    std::uint64_t _line = 0;  // raised by Stop: pending dimming steps of older lines are skipped
};

}  // namespace Vell::UI
