/*
 * Describes the effect components to the registry, tying each scene name to a member pointer
 * through chained Field and Method calls. Scene values go straight into the members, without
 * passing through setters. Where a component looks up a missing reference itself, it does so in
 * its own Awake or Start, not here. A member left out of a chain has to be set from code.
 */
#include "effects/EffectsRegistration.h"

#include "effects/MoodMeter.h"
#include "effects/MoodMeterEffect.h"
#include "effects/OptionButton.h"
#include "effects/ProgressBars.h"
#include "effects/PushToTalkAnimation.h"
#include "effects/WordHighlighters.h"
#include "engine/anim/ParticleBurst.h"
#include "engine/core/ComponentRegistry.h"

namespace Vell::UI {

// MoodMeter, MoodMeterEffect, the sliders and OptionButton keep their scene fields private and
// name this function as a friend. Renaming it or moving it to another namespace means changing
// those friend declarations too.
void RegisterEffectsComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();

    // The cast on HighlightWord fixes the signature to the one taking an int, so the member
    // pointer is unambiguous even if the name is overloaded.
    registry.Register<TMWordHighlighter>("TMWordHighlighter")
        .Field("tmUGUI", &TMWordHighlighter::_tmUGUI)
        .Field("highlightColor", &TMWordHighlighter::_highlightColor)
        .Field("incorrectWordColor", &TMWordHighlighter::_incorrectWordColor)
        .Field("correctWordColor", &TMWordHighlighter::_correctWordColor)
        .Field("highlightCurve", &TMWordHighlighter::_highlightCurve)
        .Method("HighlightWord", static_cast<void (TMWordHighlighter::*)(int)>(&TMWordHighlighter::HighlightWord))
        .Method("HighlightWordByText", &TMWordHighlighter::HighlightWordByText)
        .Method("HighlightCorrectWord", &TMWordHighlighter::HighlightCorrectWord)
        .Method("HighlightIncorrectWord", &TMWordHighlighter::HighlightIncorrectWord)
        .Method("ShakeIncorrectWord", &TMWordHighlighter::ShakeIncorrectWord)
        .Method("StopAllAnimations", &TMWordHighlighter::StopAllAnimations);

    registry.Register<AnimatedWordHighlighter>("AnimatedWordHighlighter")
        .Field("tmWordHighlighter", &AnimatedWordHighlighter::_tmWordHighlighter)
        .Method("BeginAnimation", &AnimatedWordHighlighter::BeginAnimation)
        .Method("StopAnimating", &AnimatedWordHighlighter::StopAnimating);

    registry.Register<DialogueWordHighlighter>("DialogueWordHighlighter")
        .Field("tmPro", &DialogueWordHighlighter::_tmPro)
        .Field("highlightColor", &DialogueWordHighlighter::_highlightColor);

    // The two circles are resource paths that Start turns into rings, so changing them after Start
    // has no effect on the rings already made.
    registry.Register<PushToTalkAnimation>("PushToTalkAnimation")
        .Field("passiveCircle", &PushToTalkAnimation::_passiveCircle)
        .Field("activeCircle", &PushToTalkAnimation::_activeCircle)
        .Field("ringParent", &PushToTalkAnimation::_ringParent)
        .Field("talkButtonPressed", &PushToTalkAnimation::_talkButtonPressed)
        .Field("talkButtonReleased", &PushToTalkAnimation::_talkButtonReleased)
        .Field("buttonReleasedDebounceTimeout", &PushToTalkAnimation::_buttonReleasedDebounceTimeout)
        .Field("pushToTalkText", &PushToTalkAnimation::_pushToTalkText)
        .Method("OnButtonTouched", &PushToTalkAnimation::OnButtonTouched)
        .Method("OnButtonReleased", &PushToTalkAnimation::OnButtonReleased);

    // maxAngle and maxStepCount together set the needle's step: 55 and 3 give about 18.33 degrees.
    // minStepCount does not enter that sum; the meter only hands it out through MinValue.
    registry.Register<MoodMeter>("MoodMeter")
        .Field("arrow", &MoodMeter::_arrow)
        .Field("minStepCount", &MoodMeter::_minStepCount)
        .Field("maxStepCount", &MoodMeter::_maxStepCount)
        .Field("maxAngle", &MoodMeter::_maxAngle)
        .Field("mmEffect", &MoodMeter::_mmEffect)
        .Method("UpdateMood", &MoodMeter::UpdateMood)
        .Method("PositiveEffect", &MoodMeter::PositiveEffect);

    // The sounds, the growth factor and its duration are constants of the class and so cannot be
    // set from a scene.
    registry.Register<MoodMeterEffect>("MoodMeterEffect")
        .Field("particles", &MoodMeterEffect::_particles)
        .Method("PositiveEffect", &MoodMeterEffect::PositiveEffect)
        .Method("NegativeEffect", &MoodMeterEffect::NegativeEffect);

    registry.Register<MoodSlider>("MoodSlider").Field("moodSlider", &MoodSlider::_moodSlider);

    // Update, which does the counting, is not listed because it is an override of the component;
    // only Reset is callable by name.
    registry.Register<AutoFillProgressBar>("AutoFillProgressBar")
        .Field("slider", &AutoFillProgressBar::_slider)
        .Field("onSliderReachedZero", &AutoFillProgressBar::_onSliderReachedZero)
        .Method("Reset", &AutoFillProgressBar::Reset);

    // The paused flag is not a scene field: it starts false and is changed through
    // SetPlaybackPaused. The disabled field is the same flag that dragging sets and clears.
    registry.Register<AudioProgressBar>("AudioProgressBar")
        .Field("slider", &AudioProgressBar::_slider)
        .Field("disabled", &AudioProgressBar::_disabled)
        .Method("setMaxValue", &AudioProgressBar::setMaxValue)
        .Method("onDragBegin", &AudioProgressBar::onDragBegin)
        .Method("onDragEnd", &AudioProgressBar::onDragEnd);

    // The question and the press callback have no scene field. Code must supply both, and until
    // the callback is set a press does nothing. Enable and Disable write the same flag as the
    // disabled field.
    registry.Register<OptionButton>("OptionButton")
        .Field("optionMesh", &OptionButton::optionMesh)
        .Field("buttonScript", &OptionButton::_buttonScript)
        .Field("buttonIndex", &OptionButton::_buttonIndex)
        .Field("cell", &OptionButton::_cell)
        .Field("disabled", &OptionButton::_disabled)
        .Method("Enable", &OptionButton::Enable)
        .Method("Disable", &OptionButton::Disable);
}

}  // namespace Vell::UI
