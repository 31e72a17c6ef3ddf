/*
 * Ties the challenge components to the engine in two ways. RegisterChallengeComponents enters
 * their types in the shared ComponentRegistry under text names, with the fields and methods to be
 * reached by name; InjectChallengeComponents searches a tree of game objects and hands the
 * container to the components that take one. Registration concerns types and needs no objects, but
 * has to come before anything asks the registry for these names, whereas injection works on
 * components that already exist under the root.
 */
#include "challenge/ChallengeComponents.h"

#include "challenge/ChallengeViewSequencer.h"
#include "challenge/ConversationFromContentAsset.h"
#include "challenge/ConversationReader.h"
#include "challenge/ConversationStructure.h"
#include "challenge/DialogueSpeaker.h"
#include "challenge/MoodController.h"
#include "challenge/ServicesInjected.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/di/Container.h"

namespace Vell::ChallengeUtility {

// Each Field or Method call belongs to the Register call that opens its chain, so a name may occur
// in several chains: moodMeter is a field of both MoodController and ConversationStructure. The
// compiler checks the member pointers but not the texts: renaming a member breaks the build here,
// while a changed text shows only when a lookup by the old name fails.
void RegisterChallengeComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();

    // Text and member names need not match: onAllWordsCorrect leads to _allWordCorrects. A member
    // can be renamed while its text stays.
    registry.Register<DialogueSpeaker>("DialogueSpeaker")
        .Field("onCorrectWordSpokeIndex", &DialogueSpeaker::_correctWordSpokeIndex)
        .Field("onIncorrectWordSpokeIndex", &DialogueSpeaker::_incorrectWordSpokeIndex)
        .Field("onAllWordsCorrect", &DialogueSpeaker::_allWordCorrects)
        .Method("ForceAnswer", &DialogueSpeaker::ForceAnswer)
        .Method("StopListening", &DialogueSpeaker::StopListening);

    // The spelling ResetDialougeReader is part of the registered name, so whatever looks the
    // method up has to use it too.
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

    registry.Register<ConversationFromContentAsset>("ConversationFromContentAsset")
        .Field("conversation", &ConversationFromContentAsset::_conversation)
        .Field("alternateConversation", &ConversationFromContentAsset::_alternate_conversation)
        .Field("alternateConvoEnabled", &ConversationFromContentAsset::_alternateConvoEnabled);

    // PlayDialogueAudio runs PlayCurrentDialogueAudio; a lookup by name knows only the first.
    registry.Register<DialogueAudioReader>("DialogueAudioReader")
        .Field("reader", &DialogueAudioReader::_reader)
        .Method("PlayDialogueAudio", &DialogueAudioReader::PlayCurrentDialogueAudio);

    using ChallengeControllers::ChallengeViewSequencer;
    // The type lives in ChallengeControllers, but its text name carries no namespace.
    registry.Register<ChallengeViewSequencer>("ChallengeViewSequencer")
        .Field("conversationGenerator", &ChallengeViewSequencer::_conversationGenerator)
        .Field("negotiation", &ChallengeViewSequencer::_negotiation)
        .Field("voiceMail", &ChallengeViewSequencer::_voiceMail)
        .Field("conversationReader", &ChallengeViewSequencer::_conversationReader)
        .Field("challengeStructure", &ChallengeViewSequencer::_challengeStructure)
        .Field("vocabView", &ChallengeViewSequencer::_vocabView)
        .Field("scrollViewContentVocab", &ChallengeViewSequencer::_scrollViewContentVocab)
        .Field("vocabLearnedCell", &ChallengeViewSequencer::_vocabLearnedCell)
        .Field("backgroundView", &ChallengeViewSequencer::_backgroundView)
        .Field("flashingLight", &ChallengeViewSequencer::_flashingLight)
        .Field("pauseView", &ChallengeViewSequencer::_pauseView)
        .Method("OnStartClicked", &ChallengeViewSequencer::OnStartClicked);

    using ChallengeControllers::ConversationStructure;
    registry.Register<ConversationStructure>("ConversationStructure")
        .Field("nextButtonGO", &ConversationStructure::_nextButtonGO)
        .Field("talkButton", &ConversationStructure::_talkButton)
        .Field("forceAnswerButton", &ConversationStructure::_forceAnswerButton)
        .Field("moodMeter", &ConversationStructure::_moodMeter)
        .Field("gameOverView", &ConversationStructure::_gameOverView)
        .Field("pauseView", &ConversationStructure::_pauseView)
        .Field("speechLimitView", &ConversationStructure::_speechLimitView)
        .Field("convGenerator", &ConversationStructure::_convGenerator)
        .Field("speechBubble", &ConversationStructure::_speechBubble)
        .Field("wordHighlighter", &ConversationStructure::_wordHighlighter)
        .Field("animatedWordHighlighter", &ConversationStructure::_animatedWordHighlighter)
        .Field("onChallengeComplete", &ConversationStructure::_onChallengeComplete)
        .Field("menuBGM", &ConversationStructure::_menuBGM)
        .Method("talkButtonTouchBegin", &ConversationStructure::talkButtonTouchBegin)
        .Method("talkButtonTouchEnded", &ConversationStructure::talkButtonTouchEnded)
        .Method("NextBtnCallback", &ConversationStructure::NextBtnCallback)
        .Method("ForceButtonPressed", &ConversationStructure::ForceButtonPressed)
        .Method("CantSpeakNow", &ConversationStructure::CantSpeakNow)
        .Method("TalkBtnCallback", &ConversationStructure::TalkBtnCallback);

    // PauseView and QuitButton enter methods only; the pauseView fields in the chains above are
    // entries of other components.
    registry.Register<ChallengeControllers::PauseView>("PauseView")
        .Method("OnResumeClicked", &ChallengeControllers::PauseView::OnResumeClicked)
        .Method("OnQuitClicked", &ChallengeControllers::PauseView::OnQuitClicked);
    registry.Register<ChallengeControllers::QuitButton>("QuitButton")
        .Method("OnClick", &ChallengeControllers::QuitButton::OnClick);
}

// The passes go type by type, so each ConversationStructure under the root is served before the
// first ChallengeViewSequencer, whatever their places in the tree.
int InjectChallengeComponents(Engine::GameObject& root, Engine::Di::Container& container) {
    // Counts Inject calls: one structure, one sequencer and two IServicesInjected components give
    // 4. Zero means that nothing under the root took the container and is not treated as an error.
    int served = 0;
    for (auto* c : root.GetComponentsInChildren<ChallengeControllers::ConversationStructure>(true)) {
        c->Inject(container);
        ++served;
    }
    for (auto* c : root.GetComponentsInChildren<ChallengeControllers::ChallengeViewSequencer>(true)) {
        c->Inject(container);
        ++served;
    }
    for (auto* c : root.GetComponentsInChildren<ConversationFromContentAsset>(true)) {
        c->Inject(container);
        ++served;
    }
    // The general pass: a component that implements IServicesInjected is served here with no
    // change to this function. A type with its own loop above should not implement it as well, or
    // it would be injected and counted twice.
    for (auto* c : root.GetComponentsInChildren<IServicesInjected>(true)) {
        c->Inject(container);
        ++served;
    }
    return served;
}

}  // namespace Vell::ChallengeUtility
