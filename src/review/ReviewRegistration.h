#pragma once
// Registers the dialogue display and review components with the component
// registry so that scene files can name them. Safe to call more than once.
//
// Types and their scene fields (lowerCamelCase unless the name is serialised as written):
//   SpeechBubble   name, bubbleText, translatedBubbleText, realtimeSpeechResult
//                  (all Text labels; name optional), textDisplay (0 English, 1 Japanese)
//   DialoguePanel  dialogueTextBox, dialogueTextBoxTranslation, talkButton, resetButton,
//                  playButton, pauseButton, translateButton, continueButton (objects)
//                  methods PlaySpeakerReferenceAudio, PauseSpeakerReferenceAudio,
//                  ResetSpeakerReferenceAudio, ContinueToTalkBtn, ShowDialogueTranslation,
//                  HideDialogueTranslation, TogglePauseBtn(bool)
//   ConversationReviewPanel / ReviewPanel
//                  _scrollingDialogueView (ScrollingDialogue), _loadScene (LoadScene,
//                  default: the one on the same object), _playerName;
//                  method NextButtonCallback
//   ScrollingDialogue  sentenceView (card template), scrollContentPanel (object),
//                  paddingScreenWidthRatio, onReadThroughEnded
//   ConvReviewTMSentence  engDialogueText, jpDialogueText, engSpeakerNameText (Text),
//                  btnDialoguePanel (object), _tmWordHighlighter, fontScale, wordButtonPath
//   TMSentence     engDialogueText, jpDialogueText, btnDialoguePanel, fontScale, wordButtonPath
//   TMWordButton   wordButton (Button), label (Text), _tmWordHighlighter, popupOffset
//   LowerButtonPanel  _translateButtonText, _playButtonText (Text), playText, pauseText;
//                  methods TranslateAction, PlayPauseAction, ReadThroughEnded
//   ModalPopup     popUp (object), popUpText (Text), maxTextWidth, padding [x, y]
//   WordWrapLayoutGroup  padding, spacing
namespace Vell::UI {

void RegisterReviewComponents();

}  // namespace Vell::UI
