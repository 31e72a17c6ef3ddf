/*
 * Drives the tutorial from scene controls and conversation events. Start resolves the services and
 * the structure, puts the generated conversation in the store and subscribes to line changes and
 * completion; dismissing the opening screens then starts the dialogue once. Named lines, some
 * buttons and the delay after the review all advance one shared overlay index, so their order
 * decides which overlay is seen.
 */
#include "challenge/tutorial/TutorialController.h"

#include "challenge/ConversationGenerator.h"
#include "challenge/ConversationReader.h"
#include "challenge/Failure.h"
#include "challenge/tutorial/TutorialInstaller.h"
#include "challenge/tutorial/TutorialStructure.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/InputField.h"
#include "services/events/Events.h"
#include "store/App.h"
#include "store/thunks/ChallengeActionCreators.h"

namespace Vell::ChallengeControllers {

using ChallengeUtility::ReportFailure;
using DataContainers::DialogueType;

void TutorialController::Start() {
    auto* installer = Owner().GetComponent<TutorialInstaller>();
    if (!installer) {
        ReportFailure("TutorialController: no TutorialInstaller beside it");
        return;
    }
    _app = installer->App();
    _preferences = installer->Preferences();
    _structure = _challengeStructure ? _challengeStructure->GetComponent<TutorialStructure>() : nullptr;
    // Checked before anything is dispatched or subscribed. On this return _structure may still be
    // null, which is why the later handlers test it again.
    if (!_structure || !_conversationReader || !_conversationGenerator) {
        ReportFailure("TutorialController: _challengeStructure, _conversationReader and _conversationGenerator must be set");
        return;
    }
    if (!_app || !_app->Store()) {
        ReportFailure("TutorialController: no App with a store");
        return;
    }
    _structure->SetServices(_app, installer->GameDataManager());
    // Must come before the preload loop below, which reads its lines from the store's
    // CurrentConversation.
    _app->Dispatch(Actions::ChallengeActionCreators::CreateBeginConversationAction(
        _conversationGenerator->GenerateConversation()));

    _conversationReader->OnDialogueChanged()
        .AddListener([this](const DataContainers::DialogueData& line) {
            // A line without a speaker's name leaves the current overlay in place.
            if (!line.Name.empty()) ShowNextOverlay();
        })
        .AddTo(Disposables());
    _structure->OnChallengeComplete().AddListener([this] { OnChallengeComplete(); }).AddTo(Disposables());
    // Without an event bus the preload is skipped and the tutorial still starts. Only Read lines
    // that have an audio path are requested.
    if (auto* bus = Events::EventController::Instance(GetWorld())) {
        for (const auto& line : _app->Store()->GetState().CurrentConversation.Dialogue) {
            if (line.Type == DialogueType::Read && !line.AudioLocation.empty()) {
                bus->Publish(Events::PreloadAudioEvent(line.AudioLocation));
            }
        }
    }
    // Shows overlay 0 alone, matching the initial _currentOverlayScreen of 0.
    for (std::size_t i = 0; i < _overlayScreens.size(); ++i) SetActive(_overlayScreens[i], i == 0);
    SetActive(_secondChallengeItem, false);
}

void TutorialController::OnDismissFirstScreen() {
    SetActive(_welcomeScreen, false);
    // Missing preferences count as no stored login, so the e-mail screen is shown then too.
    if (!_preferences || _preferences->GetString(UserLoginIdKey).empty()) {
        SetActive(_emailAddressScreen, true);
        if (auto* input = _inputField ? _inputField->GetComponent<Engine::InputField>() : nullptr) input->ActivateInputField();
        return;
    }
    StartConversation();
}

void TutorialController::OnDismissSecondScreen() {
    StartConversation();
    auto* input = _inputField ? _inputField->GetComponent<Engine::InputField>() : nullptr;
    if (_preferences && input) {
        // An empty text is stored as it is, so OnDismissFirstScreen will ask for the address again
        // on the next run.
        _preferences->SetString(UserLoginIdKey, input->Text());
        _preferences->Save();
    }
    SetActive(_emailAddressScreen, false);
}

void TutorialController::StartConversation() {
    // Both dismiss handlers can lead here; the flag keeps a second press from queuing another
    // NextDialogue and skipping a line.
    if (_conversationStarted || !_structure) return;
    _conversationStarted = true;
    SetActive(_challengeStructure, true);
    StartTask(NextLineNextFrame(), "StartTutorialConversation");
}

// The structure starts on its first active frame; the first line waits for it.
Engine::Task TutorialController::NextLineNextFrame() {
    co_await Engine::NextFrame{};
    if (_conversationReader) _conversationReader->NextDialogue();
}

// Hides the current overlay, steps the index and shows the next. With three overlays the index
// goes 0, 1, 2, 3: the third call hides overlay 2 and shows nothing, and later calls do nothing
// because the index stops at the count. The last test must follow the increment, or it would read
// past the end.
void TutorialController::ShowNextOverlay() {
    const auto count = static_cast<std::int32_t>(_overlayScreens.size());
    if (_currentOverlayScreen < count) SetActive(_overlayScreens[static_cast<std::size_t>(_currentOverlayScreen)], false);
    if (_currentOverlayScreen < count) ++_currentOverlayScreen;
    if (_currentOverlayScreen < count) SetActive(_overlayScreens[static_cast<std::size_t>(_currentOverlayScreen)], true);
}

void TutorialController::OnShowSecondUnlockedLevel() {
    ShowNextOverlay();
    SetActive(_secondChallengeItem, true);
}

void TutorialController::OnChallengeComplete() {
    SetActive(_reviewScreen, true);
    StartTask(OverlayAfterReview(), "OverlayAfterReview");
}

Engine::Task TutorialController::OverlayAfterReview() {
    co_await Engine::WaitForSeconds{OverlayAfterReviewSeconds};
    ShowNextOverlay();
}

void TutorialController::OnShowChallengeCompleteScreen() {
    // Both screens are checked before anything changes, so a missing reference leaves the overlay
    // index and the visible screens as they were.
    if (!_reviewScreen) {
        ReportFailure("_reviewScreen is null");
        return;
    }
    if (!_challengeCompleteScreen) {
        ReportFailure("_challengeCompleteScreen is null");
        return;
    }
    ShowNextOverlay();
    SetActive(_reviewScreen, false);
    SetActive(_challengeCompleteScreen, true);
}

void TutorialController::OnSkipSpeach() {
    // Needs a current line, so a press before the first line is ignored. The structure's flag is
    // cleared before the reader moves on, so it is already false when the next line is announced.
    if (!_structure || !_conversationReader || !_conversationReader->CurrentDialoguePtr()) return;
    _structure->SetFirstTutorialDialogue(false);
    _conversationReader->NextDialogue();
}

// The audio service's players outlive the scene: the tutorial's preloaded
// lines are released here, or the next scene's lines would find no free player.
void TutorialController::OnCloseTutorial() {
    Engine::Log::Info("Tutorial closed");
    if (auto* bus = Events::EventController::Instance(GetWorld())) {
        bus->Publish(Events::StopListeningEvent());
        bus->Publish(Events::UnloadDialogueAudioEvent());
    }
    GetWorld().LoadScene("Start");
}

void TutorialController::SetActive(Engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace Vell::ChallengeControllers
