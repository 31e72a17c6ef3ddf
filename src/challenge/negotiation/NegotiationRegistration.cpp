/*
 * Makes the negotiation components known to the engine's component registry under text names,
 * pairing each exposed field or method name with a pointer to the C++ member behind it. The one
 * function makes four separate registrations: the line reader, the challenge component that drives
 * it, the slider screen and that screen's response option. A lookup by text has to match the
 * registered string, not the member's own name, and the two differ where a member has a leading
 * underscore.
 */
#include "challenge/negotiation/NegotiationRegistration.h"

#include "challenge/negotiation/NegotiationChallenge.h"
#include "challenge/negotiation/NegotiationReader.h"
#include "challenge/negotiation/NegotiationStructure.h"
#include "engine/core/ComponentRegistry.h"

namespace Vell::ChallengeControllers {

void RegisterNegotiationComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    using ChallengeUtility::NegotiationReader;
    // Methods alone are exposed here, because NegotiationStructure hands the reader its services
    // and content in code, through SetServices and InitialiseReader.
    registry.Register<NegotiationReader>("NegotiationReader")
        .Method("Next", &NegotiationReader::Next)
        .Method("ResetDialougeReader", &NegotiationReader::ResetDialougeReader);

    // These strings are what outside references are matched against. Renaming a C++ member needs
    // just the pointer changed here, while changing a string breaks a reference that still uses
    // the old one.
    registry.Register<NegotiationStructure>("NegotiationStructure")
        .Field("bgLayerObject", &NegotiationStructure::_bgLayerObject)
        .Field("characterLayerObject", &NegotiationStructure::_characterLayerObject)
        .Field("animLayerObject", &NegotiationStructure::_animLayerObject)
        .Field("talkButton", &NegotiationStructure::_talkButton)
        .Field("nextButtonGO", &NegotiationStructure::_nextButtonGO)
        .Field("forceAnswerButton", &NegotiationStructure::_forceAnswerButton)
        .Field("optionsView", &NegotiationStructure::_optionsView)
        .Field("gameOverView", &NegotiationStructure::_gameOverView)
        .Field("pauseView", &NegotiationStructure::_pauseView)
        .Field("conversation", &NegotiationStructure::_conversation)
        .Field("choiceButtonTemplate", &NegotiationStructure::_choiceButtonTemplate)
        .Field("speechBubble", &NegotiationStructure::_speechBubble)
        .Field("wordHighlighter", &NegotiationStructure::_wordHighlighter)
        .Field("animatedWordHighlighter", &NegotiationStructure::_animatedWordHighlighter)
        .Field("moodMeter", &NegotiationStructure::_moodMeter)
        .Field("onChallengeComplete", &NegotiationStructure::_onChallengeComplete)
        .Field("menuBGM", &NegotiationStructure::_menuBGM)
        .Method("talkButtonTouchBegin", &NegotiationStructure::talkButtonTouchBegin)
        .Method("talkButtonTouchEnded", &NegotiationStructure::talkButtonTouchEnded)
        .Method("CantSpeakNow", &NegotiationStructure::CantSpeakNow)
        .Method("ForceButtonPressed", &NegotiationStructure::ForceButtonPressed)
        .Method("NextBtnCallback", &NegotiationStructure::NextBtnCallback)
        .Method("BeginButtonPressed", &NegotiationStructure::BeginButtonPressed)
        .Method("TalkBtnCallback", &NegotiationStructure::TalkBtnCallback);

    // negotiationStructure, onRetry and responseColor map to members with a leading underscore;
    // the other names here equal their members.
    registry.Register<NegotiationChallenge>("NegotiationChallenge")
        .Field("negotiationStructure", &NegotiationChallenge::_negotiationStructure)
        .Field("titleText", &NegotiationChallenge::titleText)
        .Field("continueBtnText", &NegotiationChallenge::continueBtnText)
        .Field("dialogueText", &NegotiationChallenge::dialogueText)
        .Field("continueBtn", &NegotiationChallenge::continueBtn)
        .Field("moodSlider", &NegotiationChallenge::moodSlider)
        .Field("responceOptionsContainer", &NegotiationChallenge::responceOptionsContainer)
        .Field("responceOptionTemplate", &NegotiationChallenge::responceOptionTemplate)
        .Field("onRetry", &NegotiationChallenge::_onRetry)
        .Field("responseColor", &NegotiationChallenge::_responseColor)
        .Field("characterImage", &NegotiationChallenge::characterImage)
        .Field("characterSprites", &NegotiationChallenge::characterSprites)
        .Method("ContinueConversation", &NegotiationChallenge::ContinueConversation);

    // The spelling "responce" is part of the registered names, so correcting it in a string would
    // cut off references that use it.
    registry.Register<NegotiationResponceOption>("NegotiationResponceOption")
        .Field("responceText", &NegotiationResponceOption::responceText)
        .Field("indexID", &NegotiationResponceOption::indexID)
        .Method("SelectOption", &NegotiationResponceOption::SelectOption);
}

}  // namespace Vell::ChallengeControllers
