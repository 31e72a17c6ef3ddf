/*
 * Binds the names used in scene files to the members of ConversationStaging, in one chained
 * registration. The four layer objects, the highlight colour and the slide start become settable
 * fields; four parameterless methods become callable by name.
 */
#include "challenge/staging/StagingRegistration.h"

#include "challenge/staging/ConversationStaging.h"
#include "engine/core/ComponentRegistry.h"

namespace Vell::ChallengeControllers {

void RegisterStagingComponents() {
    // The fields are private, so taking their member pointers works only because
    // ConversationStaging declares this function a friend; changing its name or namespace breaks
    // that access.
    Engine::ComponentRegistry::Instance()
        .Register<ConversationStaging>("ConversationStaging")
        .Field("bgLayerObject", &ConversationStaging::_bgLayerObject)
        .Field("characterLayerObject", &ConversationStaging::_characterLayerObject)
        .Field("animLayerObject", &ConversationStaging::_animLayerObject)
        .Field("slideInCharacterLayer", &ConversationStaging::_slideInCharacterLayer)
        .Field("highlightColor", &ConversationStaging::_highlightColor)
        .Field("slideInStartX", &ConversationStaging::_slideInStartX)
        .Method("ResetSentenceColor", &ConversationStaging::ResetSentenceColor)
        .Method("FlashFirstWord", &ConversationStaging::FlashFirstWord)
        .Method("RestartFrameAnimation", &ConversationStaging::RestartFrameAnimation)
        .Method("StopFrameAnimation", &ConversationStaging::StopFrameAnimation);
}

}  // namespace Vell::ChallengeControllers
