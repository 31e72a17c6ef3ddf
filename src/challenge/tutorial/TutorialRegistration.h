#pragma once
// Registers the tutorial scene's components with the component registry so
// that scene files can name them. Safe to call more than once.
//
//   TutorialInstaller   (no fields) the tutorial's user data manager and the run's services
//   TutorialController  challengeStructure, welcomeScreen, emailAddressScreen, inputField,
//                       overlayScreens (array), conversationReader, conversationGenerator,
//                       reviewScreen, challengeCompleteScreen, firstChallengeItem,
//                       secondChallengeItem; methods OnDismissFirstScreen, OnDismissSecondScreen,
//                       OnShowNextOverlay, OnShowSecondStar, OnShowSecondUnlockedLevel,
//                       OnChallengeComplete, OnShowChallengeCompleteScreen, OnCloseTutorial,
//                       OnSkipSpeach
//   TutorialStructure   nextButtonGO, talkButton, forceAnswerButton, moodMeter, gameOverView,
//                       pauseView, speechBubble, wordHighlighter, animatedWordHighlighter,
//                       onChallengeComplete, music (clip; none by default); methods talkButtonTouchBegin, talkButtonTouchEnded,
//                       NextBtnCallback, TalkBtnCallback, ForceButtonPressed, CantSpeakNow
// Put TutorialInstaller and TutorialController on one object.
namespace Vell::ChallengeControllers {

void RegisterTutorialComponents();

}  // namespace Vell::ChallengeControllers
