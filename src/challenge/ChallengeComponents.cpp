#include "challenge/ChallengeComponents.h"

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
}

}  // namespace Vell::ChallengeUtility
