/*
 * Makes the three tutorial components available to scene files by tying string names to member
 * pointers. The fields carry the scene's object references into the components, and the methods
 * are the entry points that scene controls can call. The strings are the contract with the scenes:
 * a C++ member can be renamed freely if its string stays the same.
 */
#include "challenge/tutorial/TutorialRegistration.h"

#include "challenge/ConversationGenerator.h"
#include "challenge/ConversationReader.h"
#include "challenge/tutorial/TutorialController.h"
#include "challenge/tutorial/TutorialInstaller.h"
#include "challenge/tutorial/TutorialStructure.h"
#include "engine/core/ComponentRegistry.h"

namespace Vell::ChallengeControllers {

// TutorialController names this function as a friend, which is what lets its private fields be
// bound here.
void RegisterTutorialComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    // No fields are needed: the installer fills its pointers from the container when it wakes, and
    // the controller finds it through its own object.
    registry.Register<TutorialInstaller>("TutorialInstaller");

    // challengeStructure must be the very object that holds TutorialStructure, since Start looks
    // for the component there and stops with a failure if it is absent. The order of
    // overlayScreens in the scene is the order in which the overlays appear. OnShowNextOverlay and
    // OnShowSecondStar both do the same single overlay step, while OnShowSecondUnlockedLevel also
    // reveals secondChallengeItem.
    registry.Register<TutorialController>("TutorialController")
        .Field("challengeStructure", &TutorialController::_challengeStructure)
        .Field("welcomeScreen", &TutorialController::_welcomeScreen)
        .Field("emailAddressScreen", &TutorialController::_emailAddressScreen)
        .Field("inputField", &TutorialController::_inputField)
        .Field("overlayScreens", &TutorialController::_overlayScreens)
        .Field("conversationReader", &TutorialController::_conversationReader)
        .Field("conversationGenerator", &TutorialController::_conversationGenerator)
        .Field("reviewScreen", &TutorialController::_reviewScreen)
        .Field("challengeCompleteScreen", &TutorialController::_challengeCompleteScreen)
        .Field("firstChallengeItem", &TutorialController::_firstChallengeItem)
        .Field("secondChallengeItem", &TutorialController::_secondChallengeItem)
        .Method("OnDismissFirstScreen", &TutorialController::OnDismissFirstScreen)
        .Method("OnDismissSecondScreen", &TutorialController::OnDismissSecondScreen)
        .Method("OnShowNextOverlay", &TutorialController::OnShowNextOverlay)
        .Method("OnShowSecondStar", &TutorialController::OnShowSecondStar)
        .Method("OnShowSecondUnlockedLevel", &TutorialController::OnShowSecondUnlockedLevel)
        .Method("OnChallengeComplete", &TutorialController::OnChallengeComplete)
        .Method("OnShowChallengeCompleteScreen", &TutorialController::OnShowChallengeCompleteScreen)
        .Method("OnCloseTutorial", &TutorialController::OnCloseTutorial)
        .Method("OnSkipSpeach", &TutorialController::OnSkipSpeach);

    // Only scene references and button callbacks are bound here. The app and the game data manager
    // reach this component in code, through the SetServices call in TutorialController's Start.
    registry.Register<TutorialStructure>("TutorialStructure")
        .Field("nextButtonGO", &TutorialStructure::_nextButtonGO)
        .Field("talkButton", &TutorialStructure::_talkButton)
        .Field("forceAnswerButton", &TutorialStructure::_forceAnswerButton)
        .Field("moodMeter", &TutorialStructure::_moodMeter)
        .Field("gameOverView", &TutorialStructure::_gameOverView)
        .Field("pauseView", &TutorialStructure::_pauseView)
        .Field("speechBubble", &TutorialStructure::_speechBubble)
        .Field("wordHighlighter", &TutorialStructure::_wordHighlighter)
        .Field("animatedWordHighlighter", &TutorialStructure::_animatedWordHighlighter)
        .Field("onChallengeComplete", &TutorialStructure::_onChallengeComplete)
        .Field("music", &TutorialStructure::_music)
        .Method("talkButtonTouchBegin", &TutorialStructure::talkButtonTouchBegin)
        .Method("talkButtonTouchEnded", &TutorialStructure::talkButtonTouchEnded)
        .Method("NextBtnCallback", &TutorialStructure::NextBtnCallback)
        .Method("TalkBtnCallback", &TutorialStructure::TalkBtnCallback)
        .Method("ForceButtonPressed", &TutorialStructure::ForceButtonPressed)
        .Method("CantSpeakNow", &TutorialStructure::CantSpeakNow);
}

}  // namespace Vell::ChallengeControllers
