#include "review/ReviewRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "review/DialoguePanel.h"
#include "review/SpeechBubble.h"

namespace Vell::UI {

void RegisterReviewComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();

    registry.Register<SpeechBubble>("SpeechBubble")
        .Field("name", &SpeechBubble::_name)
        .Field("bubbleText", &SpeechBubble::_bubbleText)
        .Field("translatedBubbleText", &SpeechBubble::_translatedBubbleText)
        .Field("realtimeSpeechResult", &SpeechBubble::_RealtimeSpeechResult)
        .Field("textDisplay", &SpeechBubble::_textDisplay);

    registry.Register<DialoguePanel>("DialoguePanel")
        .Field("dialogueTextBox", &DialoguePanel::_dialogueTextBox)
        .Field("dialogueTextBoxTranslation", &DialoguePanel::_dialogueTextBoxTranslation)
        .Field("talkButton", &DialoguePanel::_talkButton)
        .Field("resetButton", &DialoguePanel::_resetButton)
        .Field("playButton", &DialoguePanel::_playButton)
        .Field("pauseButton", &DialoguePanel::_pauseButton)
        .Field("translateButton", &DialoguePanel::_translateButton)
        .Field("continueButton", &DialoguePanel::_continueButton)
        .Method("PlaySpeakerReferenceAudio", &DialoguePanel::PlaySpeakerReferenceAudio)
        .Method("PauseSpeakerReferenceAudio", &DialoguePanel::PauseSpeakerReferenceAudio)
        .Method("ResetSpeakerReferenceAudio", &DialoguePanel::ResetSpeakerReferenceAudio)
        .Method("ContinueToTalkBtn", &DialoguePanel::ContinueToTalkBtn)
        .Method("ShowDialogueTranslation", &DialoguePanel::ShowDialogueTranslation)
        .Method("HideDialogueTranslation", &DialoguePanel::HideDialogueTranslation)
        .Method("TogglePauseBtn", &DialoguePanel::TogglePauseBtn);
}

}  // namespace Vell::UI
