/*
 * Shows one skill and animates its bar up to a target. setProgressBarValue stores target and delay
 * and starts the task; OnEnable starts it again from those stored values if the cell was switched
 * off before the ease finished. The pending flag links the two.
 */
#include "menus/SkillViewCell.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Slider.h"
#include "engine/ui/text/RichTextLabel.h"
#include "menus/WinScreenAnimator.h"

namespace Vell::UI {

void SkillViewCell::Start() {
    if (handle) handle->SetActive(false);
    Engine::GameObject* canvas = GetWorld().Find("Canvas", true);
    winScreen = canvas ? canvas->GetComponent<WinScreenAnimator>() : nullptr;
}

void SkillViewCell::setSkillHeader(const std::string& text) {
    if (_skillHeaderText) _skillHeaderText->SetText(text);
}

std::string SkillViewCell::Header() const { return _skillHeaderText ? _skillHeaderText->Text() : std::string(); }

Engine::Slider* SkillViewCell::ProgressBar() const {
    return _progressBar ? _progressBar->GetComponent<Engine::Slider>() : nullptr;
}

void SkillViewCell::setProgressBarValue(float value, float delay) {
    _target = value;
    _delay = delay;
    // With an inactive bar the value is stored but not marked pending, so enabling the cell later
    // does not animate it.
    if (!_progressBar || !_progressBar->ActiveInHierarchy()) return;
    _animationPending = true;
    StartTask(AnimateSkillBar(value, delay), "AnimateSkillBar");
}

void SkillViewCell::OnEnable() {
    if (_animationPending && _progressBar && _progressBar->ActiveInHierarchy())
        StartTask(AnimateSkillBar(_target, _delay), "AnimateSkillBar");
}

Engine::Task SkillViewCell::AnimateSkillBar(float target, float delay) {
    Engine::Slider* slider = ProgressBar();
    if (!slider) co_return;
    slider->SetValue(target - StartBelowTarget);
    // The start is read back from the slider because SetValue keeps it in range. On a slider from
    // 0 to 100, a target of 30 asks for -20, gets 0, and eases from 0 to 30.
    Engine::Tween ease(slider->Value(), target, EaseSeconds, Engine::EaseType::BackOut);
    if (onReviewScreen) {
        if (handle) handle->SetActive(true);
        while (!winScreen || !winScreen->skillScreenIn) {
            // The lookup is repeated each frame while no animator is known, so the wait also works
            // if Start has not run yet.
            if (!winScreen) {
                Engine::GameObject* canvas = GetWorld().Find("Canvas", true);
                winScreen = canvas ? canvas->GetComponent<WinScreenAnimator>() : nullptr;
            }
            co_await Engine::NextFrame{};
        }
    }
    co_await Engine::WaitForSeconds{delay + 1.0};
    while (ease.IsRunning()) {
        co_await Engine::NextFrame{};
        slider->SetValue(ease.Advance(GetWorld().Clock().DeltaTime()));
    }
    // Cleared as soon as the bar has arrived, so switching the cell off during the last second
    // does not replay the animation.
    _animationPending = false;
    co_await Engine::WaitForSeconds{1.0};
    if (handle) handle->SetActive(false);
}

}  // namespace Vell::UI
