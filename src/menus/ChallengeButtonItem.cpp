/*
 * Builds one list entry from a template and changes its look as the challenge's state changes. The
 * label, bar, handle and lock are optional parts, so most methods test them before use. The two
 * animations are coroutines that the caller awaits: the bar advances once a frame, while striking
 * through greys the label at once and then only waits.
 */
#include "menus/ChallengeButtonItem.h"

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"
#include "navigation/ChallengeButtonFactory.h"

namespace Vell::UI {

ChallengeButtonItem* ChallengeButtonItem::Factory::Create() const {
    if (!_templates) {
        Engine::Log::Error("ChallengeButtonItem.Factory: no challenge-button template");
        return nullptr;
    }
    Engine::GameObject* copy = _templates->Create();
    if (!copy) return nullptr;
    auto* item = copy->GetComponent<ChallengeButtonItem>();
    if (!item) {
        Engine::Log::Error("ChallengeButtonItem.Factory: " + _templates->TemplatePath() + " has no ChallengeButtonItem");
        // The caller gets only null and could not reach the copy, so it is destroyed here.
        copy->GetWorld().Destroy(copy);
    }
    return item;
}

void ChallengeButtonItem::SetChallengeDetails(const DataContainers::Challenge& challenge) {
    if (!_progressBar) {
        Engine::Log::Error("_progressBar hasn't been set in ChallengeButtonItem");
        return;
    }
    if (_textObj) _textObj->SetText(challenge.ChallengeName());
}

void ChallengeButtonItem::SetProgress(float progress) {
    if (_progressBar) _progressBar->SetValue(_progressBar->MaxValue() * progress);
}

void ChallengeButtonItem::StrikeThrough() {
    if (_textObj) _textObj->SetColor(StruckColour);
}

void ChallengeButtonItem::SetLocked(bool locked) {
    if (Engine::Button* button = GetButton()) button->SetInteractable(!locked);
    if (_lockMark) _lockMark->SetActive(locked);
    if (_progressBar) _progressBar->Owner().SetActive(!locked);
    // Unlocking leaves the label's colour alone, so an entry greyed earlier stays grey.
    if (_textObj && locked) _textObj->SetColor(StruckColour);
}

Engine::Task ChallengeButtonItem::AnimateProgressBar(float progress, float incrementSize) {
    if (!_progressBar) co_return;
    const float max = _progressBar->MaxValue();
    // With progress 0.5, an increment of 0.25 and a bar maximum of 100, the bar runs from 25 to
    // 50.
    const float from = (progress - incrementSize) * max;
    const float to = progress * max;
    _progressBar->SetValue(from);
    if (_handle) _handle->SetActive(true);
    Engine::Tween ease(from, to, static_cast<float>(BarEaseSeconds), Engine::EaseType::BackOut);
    while (ease.IsRunning()) {
        co_await Engine::NextFrame{};
        // The overshoot of the ease goes past the bar's range; the bar keeps it within.
        _progressBar->SetValue(ease.Advance(GetWorld().Clock().DeltaTime()));
    }
    co_await Engine::WaitForSeconds{1.0};
    if (_handle) _handle->SetActive(false);
}

Engine::Task ChallengeButtonItem::AnimateStrikeThrough() {
    StrikeThrough();
    // A name of 10 bytes holds the awaiting caller for 0.4 s.
    co_await Engine::WaitForSeconds{0.04 * static_cast<double>(ChallengeName().size())};
}

}  // namespace Vell::UI
