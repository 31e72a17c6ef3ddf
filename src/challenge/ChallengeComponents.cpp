#include "challenge/ChallengeComponents.h"

#include "challenge/ConversationReader.h"
#include "challenge/DialogueSpeaker.h"
#include "challenge/MoodController.h"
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

    registry.Register<MoodController>("MoodController")
        .Field("moodMeter", &MoodController::_moodMeter)
        .Field("minMood", &MoodController::_minMood)
        .Field("maxMood", &MoodController::_maxMood)
        .Field("highColor", &MoodController::_highColor)
        .Field("midColor", &MoodController::_midColor)
        .Field("lowColor", &MoodController::_lowColor)
        .Field("onLowMood", &MoodController::_onLowMood)
        .Field("onValueChanged", &MoodController::_onValueChanged)
        .Field("onValueChangedNormalised", &MoodController::_onValueChangedNormalised)
        .Method("UpdateMood", &MoodController::UpdateMood)
        .Method("AddToMood", &MoodController::AddToMood);
}

}  // namespace Vell::ChallengeUtility
