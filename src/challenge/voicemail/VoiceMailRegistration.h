#pragma once
// Registers the voice mail challenge's scene components. Safe to call more
// than once.
//
//   VoiceMailReader     voiceMail (content asset path), onVoiceMailFinished;
//                       methods Next, PlayAudioButtonPressed
//   VoiceMailStructure  voiceMail, readingChallenge, startScreen,
//                       readingDocumentText, slider, playButtonObj,
//                       stopButtonObj, layoutGroup, questionCellTemplate,
//                       correctAnswerColor, wrongAnswerColor, gameOverView,
//                       pauseView, onChallengeComplete, questionTextObject,
//                       questionTextJPObject, readingTextPanel, readingTextObject;
//                       methods OnStartClicked, PlayButtonPressed,
//                       StopButtonPressed, NextBtnOnGameOverCallback, NextButtonPressed
namespace Vell::ChallengeUtility {

void RegisterVoiceMailComponents();

}  // namespace Vell::ChallengeUtility
