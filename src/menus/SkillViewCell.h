#pragma once
// One skill with its progress bar, in the skills list of the main menu and
// in the review layer after a challenge.
//
// When it starts it hides _handle and looks up the WinScreenAnimator on the
// scene object "Canvas" (the review layer has one; the menu none).
// setProgressBarValue(value, delay) animates the bar only when the bar's
// object is active in the scene (AnimateSkillBar):
//   1. the slider is set to value - 50 (kept inside its range) and an ease
//      from there to value over 0.75 s (back ease-out) is prepared;
//   2. in the menu: wait delay + 1 s; on the review screen (onReviewScreen):
//      show _handle, wait frame by frame until the animator's skillScreenIn
//      is set, then wait delay + 1 s;
//   3. each frame the slider takes the eased value until the ease ends;
//   4. 1 s later _handle is hidden.
// A cell switched off while its bar animates (a menu panel slid away) runs
// the animation again from step 1 when it is switched on, so the bar never
// stays short of its value.
// A tap on the cell (its Button, when it has one) opens the specific-skill
// view of the landing menu with this skill (SpecificSkillView::Show).
//
// Scene fields: "_skillHeaderText" (Text), "_progressBar" (object with a
// Slider), "handle", "onReviewScreen".
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Task.h"

namespace Vell::Engine {
class RichTextLabel;
class Slider;
}  // namespace Vell::Engine

namespace Vell::UI {

class WinScreenAnimator;

class SkillViewCell : public Engine::Component {
public:
    static constexpr float StartBelowTarget = 50;
    static constexpr float EaseSeconds = 0.75f;

    void setSkillHeader(const std::string& text);
    void setProgressBarValue(float value, float delay);
    std::string Header() const;
    Engine::Slider* ProgressBar() const;
    float TargetValue() const { return _target; }

    Engine::RichTextLabel* _skillHeaderText = nullptr;
    Engine::GameObject* _progressBar = nullptr;
    Engine::GameObject* handle = nullptr;
    bool onReviewScreen = false;
    WinScreenAnimator* winScreen = nullptr;

protected:
    void Start() override;
    void OnEnable() override;

private:
    Engine::Task AnimateSkillBar(float target, float delay);
    float _target = 0;
    float _delay = 0;
    bool _animationPending = false;
};

}  // namespace Vell::UI
