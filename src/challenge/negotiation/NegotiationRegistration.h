#pragma once
// Registers the negotiation challenges' scene components. Safe to call more than once.
//
//   NegotiationReader       (no scene fields; beside the NegotiationStructure)
//   NegotiationStructure    bgLayerObject, characterLayerObject, animLayerObject, talkButton,
//                           nextButtonGO, forceAnswerButton, optionsView, gameOverView, pauseView,
//                           conversation (a BranchingConversation asset), choiceButtonTemplate
//                           (default "Prefabs/Negotiation/ChoiceButton"), speechBubble,
//                           wordHighlighter, animatedWordHighlighter, moodMeter,
//                           onChallengeComplete, menuBGM
//   NegotiationChallenge    the slider screen (see NegotiationChallenge.h): negotiationStructure,
//                           titleText, continueBtnText, dialogueText, continueBtn, moodSlider,
//                           responceOptionsContainer, responceOptionTemplate, onRetry, responseColor,
//                           characterImage, characterSprites
//   NegotiationResponceOption
namespace Vell::ChallengeControllers {

void RegisterNegotiationComponents();

}  // namespace Vell::ChallengeControllers
