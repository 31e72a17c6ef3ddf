#include "challenge/ChallengeComponents.h"

#include "challenge/ConversationReader.h"
#include "challenge/DialogueSpeaker.h"
#include "engine/core/ComponentRegistry.h"

namespace Vell::ChallengeUtility {

void RegisterChallengeComponents() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    auto& registry = Engine::ComponentRegistry::Instance();

    registry.Register<DialogueSpeaker>("DialogueSpeaker")
        .Field("onCorrectWordSpokeIndex", &DialogueSpeaker::_correctWordSpokeIndex)
        .Field("onIncorrectWordSpokeIndex", &DialogueSpeaker::_incorrectWordSpokeIndex)
        .Field("onAllWordsCorrect", &DialogueSpeaker::_allWordCorrects)
        .Method("ForceAnswer", &DialogueSpeaker::ForceAnswer)
        .Method("StopListening", &DialogueSpeaker::StopListening);

    registry.Register<ConversationReader>("ConversationReader")
        .Field("onDialogueChanged", &ConversationReader::_onDialogueChangedScene)
        .Field("onConversationFinished", &ConversationReader::_onConversationFinished)
        .Method("NextDialogue", &ConversationReader::NextDialogue)
        .Method("ResetDialougeReader", &ConversationReader::ResetDialougeReader);
}

}  // namespace Vell::ChallengeUtility
