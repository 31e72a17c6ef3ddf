#pragma once
// Registers the conversation scene staging with the component registry so
// that scene files can name it. Safe to call more than once.
//
//   ConversationStaging  bgLayerObject, characterLayerObject, animLayerObject,
//                        slideInCharacterLayer (objects with an Image),
//                        highlightColor (first-word flash, "#F08000"),
//                        slideInStartX (where a slide in starts when the picture
//                        is not right of the centre; 800)
//                        methods ResetSentenceColor, FlashFirstWord,
//                        RestartFrameAnimation, StopFrameAnimation
// Put it on the same object as the ConversationStructure it serves.
namespace Vell::ChallengeControllers {

void RegisterStagingComponents();

}  // namespace Vell::ChallengeControllers
