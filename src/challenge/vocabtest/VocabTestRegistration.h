#pragma once
// Registers the vocabulary test's scene component. Safe to call more than once.
//
//   VocabTestStructure  voiceMail, readingChallenge, startScreen,
//                       readingDocumentText, slider, playButtonObj,
//                       stopButtonObj, layoutGroup, questionCellTemplate,
//                       correctAnswerColor, wrongAnswerColor, moodMeter,
//                       gameOverView, pauseView, onChallengeComplete;
//                       methods OnStartClicked, PlayButtonPressed, StopButtonPressed
// Beside it: a VoiceMailReader with the same voice mail and a MoodController.
namespace Vell::ChallengeUtility {

void RegisterVocabTestComponents();

}  // namespace Vell::ChallengeUtility
