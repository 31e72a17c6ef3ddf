#pragma once
// Registers the presentation effects with the component registry so that
// scene files can name them. Safe to call more than once.
//
// Types and their scene fields (lowerCamelCase):
//   TMWordHighlighter        tmUGUI (Text), highlightColor, incorrectWordColor,
//                            correctWordColor, highlightCurve
//                            methods HighlightWord(int), HighlightWordByText(text),
//                            HighlightCorrectWord(int), HighlightIncorrectWord(int),
//                            ShakeIncorrectWord(int), StopAllAnimations
//   AnimatedWordHighlighter  tmWordHighlighter (default: the one beside it)
//                            methods BeginAnimation(float), StopAnimating
//   DialogueWordHighlighter  tmPro (Text), highlightColor
//   PushToTalkAnimation      passiveCircle, activeCircle (ring templates, "Prefabs/..."),
//                            ringParent (default: its own object), talkButtonPressed,
//                            talkButtonReleased (events), buttonReleasedDebounceTimeout,
//                            pushToTalkText (the caption graphic)
//                            methods OnButtonTouched, OnButtonReleased
//   MoodMeter                arrow (the needle object), minStepCount, maxStepCount,
//                            maxAngle, mmEffect (default: the effect below it)
//                            methods UpdateMood(bool), PositiveEffect
//   MoodMeterEffect          particles (a ParticleBurst; default: the one below it)
//                            methods PositiveEffect, NegativeEffect
//   MoodSlider               moodSlider
//   AutoFillProgressBar      slider, onSliderReachedZero (event with an int);  method Reset
//   AudioProgressBar         slider, disabled;  methods setMaxValue(float), onDragBegin, onDragEnd
//   OptionButton             optionMesh (Text), buttonScript (Button), buttonIndex, cell, disabled
//                            methods Enable, Disable
namespace Vell::UI {

void RegisterEffectsComponents();

}  // namespace Vell::UI
