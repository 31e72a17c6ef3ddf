/*
 * Tells the engine's component registry about the dialogue and review components, pairing each
 * type, scene field and callable method with the string that names it. One function does this in a
 * single pass, and a lookup at its top makes repeat calls return early. Scene files can use these
 * names only after it has run. Several members it binds are private, which is why classes such as
 * ScrollingDialogue and ConvReviewTMSentence declare it a friend.
 */
#include "review/ReviewRegistration.h"

#include "effects/WordHighlighters.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "navigation/LoadScene.h"
#include "review/DialoguePanel.h"
#include "review/ReviewControls.h"
#include "review/ReviewPanels.h"
#include "review/ScrollingDialogue.h"
#include "review/SentenceViewModel.h"
#include "review/SpeechBubble.h"
#include "review/WordButtonViewModel.h"
#include "review/WordWrapLayoutGroup.h"

namespace Vell::UI {

void RegisterReviewComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    // One name stands for the whole set: once it is found, nothing below runs. A type added below
    // needs no check of its own, but the name tested here must stay one that this function
    // registers, or a second call would go through every registration again.
    if (registry.Find("ConversationReviewPanel")) return;

    // The string is what scene files use and need not match the member: realtimeSpeechResult is
    // stored in _RealtimeSpeechResult. A member can be renamed freely, while a changed string no
    // longer matches the scenes that use it.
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

    // These three fields are declared in ReviewPanelBase, so the two panels expose the same set
    // and a field added to the base has to be listed for both. _playerName starts as "Kenji" here
    // and "Hiroto" in ReviewPanel unless a scene sets it. The base's other members, such as
    // _claimed and _gameDataManager, hold run-time state and get no scene name.
    registry.Register<ConversationReviewPanel>("ConversationReviewPanel")
        .Field("_scrollingDialogueView", &ConversationReviewPanel::_scrollingDialogueView)
        .Field("_loadScene", &ConversationReviewPanel::_loadScene)
        .Field("_playerName", &ConversationReviewPanel::_playerName)
        .Method("NextButtonCallback", &ConversationReviewPanel::NextButtonCallback);
    registry.Register<ReviewPanel>("ReviewPanel")
        .Field("_scrollingDialogueView", &ReviewPanel::_scrollingDialogueView)
        .Field("_loadScene", &ReviewPanel::_loadScene)
        .Field("_playerName", &ReviewPanel::_playerName)
        .Method("NextButtonCallback", &ReviewPanel::NextButtonCallback);
    // sentenceView is a resource path from which one card is instantiated per model, whereas
    // scrollContentPanel refers to the object that becomes the parent of those cards.
    registry.Register<ScrollingDialogue>("ScrollingDialogue")
        .Field("sentenceView", &ScrollingDialogue::_sentenceView)
        .Field("scrollContentPanel", &ScrollingDialogue::_scrollContentPanel)
        .Field("paddingScreenWidthRatio", &ScrollingDialogue::_paddingScreenWidthRatio)
        .Field("onReadThroughEnded", &ScrollingDialogue::_onReadThroughEnded);
    // Five of these fields are inherited from SentenceViewModel; only engSpeakerNameText and
    // _tmWordHighlighter belong to this type. The base has no entry because its pure virtual
    // OnTranslate makes it abstract.
    registry.Register<ConvReviewTMSentence>("ConvReviewTMSentence")
        .Field("engDialogueText", &ConvReviewTMSentence::_engDialogueText)
        .Field("jpDialogueText", &ConvReviewTMSentence::_jpDialogueText)
        .Field("engSpeakerNameText", &ConvReviewTMSentence::_engSpeakerNameText)
        .Field("btnDialoguePanel", &ConvReviewTMSentence::_btnDialoguePanel)
        .Field("_tmWordHighlighter", &ConvReviewTMSentence::_tmWordHighlighter)
        .Field("fontScale", &ConvReviewTMSentence::_fontScale)
        .Field("wordButtonPath", &ConvReviewTMSentence::_wordButtonPath);
    // All five fields come from SentenceViewModel, so a new scene field in that base must be added
    // both here and to ConvReviewTMSentence.
    registry.Register<TMSentence>("TMSentence")
        .Field("engDialogueText", &TMSentence::_engDialogueText)
        .Field("jpDialogueText", &TMSentence::_jpDialogueText)
        .Field("btnDialoguePanel", &TMSentence::_btnDialoguePanel)
        .Field("fontScale", &TMSentence::_fontScale)
        .Field("wordButtonPath", &TMSentence::_wordButtonPath);
    registry.Register<TMWordButton>("TMWordButton")
        .Field("wordButton", &TMWordButton::_wordButton)
        .Field("label", &TMWordButton::_label)
        .Field("_tmWordHighlighter", &TMWordButton::_tmWordHighlighter)
        .Field("popupOffset", &TMWordButton::_popupOffset);
    registry.Register<LowerButtonPanel>("LowerButtonPanel")
        .Field("_translateButtonText", &LowerButtonPanel::_translateButtonText)
        .Field("_playButtonText", &LowerButtonPanel::_playButtonText)
        .Field("playText", &LowerButtonPanel::_playText)
        .Field("pauseText", &LowerButtonPanel::_pauseText)
        .Method("TranslateAction", &LowerButtonPanel::TranslateAction)
        .Method("PlayPauseAction", &LowerButtonPanel::PlayPauseAction)
        .Method("ReadThroughEnded", &LowerButtonPanel::ReadThroughEnded);
    registry.Register<ModalPopup>("ModalPopup")
        .Field("popUp", &ModalPopup::_popUp)
        .Field("popUpText", &ModalPopup::_popUpText)
        .Field("maxTextWidth", &ModalPopup::_maxTextWidth)
        .Field("padding", &ModalPopup::_padding);
    registry.Register<WordWrapLayoutGroup>("WordWrapLayoutGroup")
        .Field("padding", &WordWrapLayoutGroup::_padding)
        .Field("spacing", &WordWrapLayoutGroup::_spacing);
}

}  // namespace Vell::UI
