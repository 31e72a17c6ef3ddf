#pragma once
// Registers the vocabulary conversation challenge's controller. Safe to call
// more than once.
//
//   VocabConversationStructure  the ConversationStructure fields and methods,
//                               and layoutGroup, answerCellTemplate,
//                               toeicAnswerCellTemplate, correctAnswerColor, wrongAnswerColor,
//                               toeicQuestionView, questionPanel,
//                               questionTextObject; method HideAnswerExplanationPanel
// Beside it, as for ConversationStructure: DialogueSpeaker,
// ConversationReader, MoodController (and ConversationStaging).
namespace Vell::ChallengeUtility {

void RegisterVocabConversationComponents();

}  // namespace Vell::ChallengeUtility
