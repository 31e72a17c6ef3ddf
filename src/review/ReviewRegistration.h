#pragma once
// Registers the dialogue display components with the component registry so
// that scene files can name them. Safe to call more than once.
//
// Types and their scene fields (lowerCamelCase):
//   SpeechBubble   name, bubbleText, translatedBubbleText, realtimeSpeechResult
//                  (all Text labels; name optional), textDisplay (0 English, 1 Japanese)
//   DialoguePanel  dialogueTextBox, dialogueTextBoxTranslation, talkButton, resetButton,
//                  playButton, pauseButton, translateButton, continueButton (objects)
//                  methods PlaySpeakerReferenceAudio, PauseSpeakerReferenceAudio,
//                  ResetSpeakerReferenceAudio, ContinueToTalkBtn, ShowDialogueTranslation,
//                  HideDialogueTranslation, TogglePauseBtn(bool)
namespace Vell::UI {

void RegisterReviewComponents();

}  // namespace Vell::UI
