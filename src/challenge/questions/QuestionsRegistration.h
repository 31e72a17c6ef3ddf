#pragma once
// Registers the question challenges' shared scene components. Safe to call
// more than once.
//
//   TOEICQuestionView  toeicQuestionImage, toeicQuestionImageJP (Images),
//                      toeicQuestionTextObject, toeicQuestionTextJPObject,
//                      answerExplanationText (Text), answerExplanationPanel,
//                      answerExplanationPanelOKButton, answerContainer
//                      methods TranslateTOEICQuestionButtonCallback(bool),
//                      ShowExplanationPanel, HideExplanationPanel
namespace Vell::ChallengeUtility {

void RegisterQuestionComponents();

}  // namespace Vell::ChallengeUtility
