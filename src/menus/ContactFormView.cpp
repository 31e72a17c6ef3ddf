/*
 * Takes feedback from the form to the report manager and shows the answer in a status panel. A
 * valid submit sets _waitingForManager; once the manager is idle, SendWhenManagerIsFree swaps that
 * flag for _reportRequested and creates the report. The manager's events then end the request, and
 * handlers ignore results while _reportRequested is false. A success is remembered until the OK
 * button is pressed, which is when the form is cleared and hidden. The chosen picture is held by
 * the manager, so the form asks it for the path.
 */
#include "menus/ContactFormView.h"

#include "backend/UserReportingManager.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "menus/AboutMenuView.h"
#include "persistence/AppSettings.h"

namespace Vell::UI {

using Engine::Log;

// Both overloads ignore null, so callers can pass scene fields that were left unset.
void ContactFormView::SetShown(Engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

void ContactFormView::SetShown(Engine::Component* part, bool shown) {
    if (part) part->Owner().SetActive(shown);
}

void ContactFormView::Awake() {
    auto* container = GetWorld().Services().TryGet<Engine::Di::Container>();
    if (container && !_userReportingManager) _userReportingManager = container->TryResolve<Backend::UserReportingManager>();
    // The world's services are the second place to look, used when the container is absent or does
    // not know the manager.
    if (!_userReportingManager) _userReportingManager = GetWorld().Services().TryGet<Backend::UserReportingManager>();
    if (container && _privacyPolicyUrl.empty()) {
        if (auto* settings = container->TryResolve<GameControllers::AppSettings>()) _privacyPolicyUrl = settings->PrivacyPolicyUrl;
    }
    // Bound on waking, not at the first frame: the form answers from the moment it is shown.
    auto bind = [this](Engine::Button* button, void (ContactFormView::*handler)()) {
        // The handler pointer is captured by value, because the listener outlives this call.
        // Buttons missing from the scene are skipped.
        if (button) Disposables().Add(button->OnClick().AddListener([this, handler] { (this->*handler)(); }));
    };
    bind(_submitButton, &ContactFormView::OnSubmitButtonClicked);
    bind(_cancelButton, &ContactFormView::OnCancelButtonClicked);
    bind(_attachScreenshotButton, &ContactFormView::OnAttachScreenshotButtonClicked);
    bind(_captureScreenButton, &ContactFormView::OnCaptureScreenButtonClicked);
    bind(_deleteScreenshotButton, &ContactFormView::OnDeleteScreenshotButtonClicked);
    bind(_confirmDeleteScreenshotButton, &ContactFormView::OnConfirmDeleteScreenshotButtonClicked);
    bind(_cancelDeleteScreenshotButton, &ContactFormView::OnCancelDeleteScreenshotButtonClicked);
    bind(_privacyPolicyLinkButton, &ContactFormView::OnPrivacyPolicyLinkClicked);
    bind(_statusPanelOKButton, &ContactFormView::OnStatusPanelOKButtonClicked);
    // The toggle's starting position is read once here; later changes arrive through
    // OnToggleValueChanged.
    if (_acceptToggle) HasAcceptedTerms = _acceptToggle->IsOn();
}

void ContactFormView::OnEnable() {
    if (!_userReportingManager) return;
    // The manager's picture may have changed while the form was off, so the buttons are matched to
    // it again.
    ShowPictureChosen(!_userReportingManager->ScreenshotPath().empty());
    // A result that arrived while the form was away is not known; the request is over.
    if (_reportRequested && !_userReportingManager->IsSubmitting() && !_userReportingManager->CurrentUserReport() &&
        _userReportingManager->State() != Backend::UserReportingState::CreatingUserReport) {
        // If the flag stayed set, IsAwaitingResult would remain true and OnSubmitButtonClicked
        // would ignore further clicks.
        _reportRequested = false;
        SetShown(_statusPanel, false);
    }
    // OnDisable disposes of these listeners, so adding them on every enable does not make one
    // event answer twice.
    _managerListeners.Add(_userReportingManager->UserReportSubmittedSuccess.AddListener([this] { OnReportSubmittedSuccess(); }));
    _managerListeners.Add(_userReportingManager->UserReportSubmittedFail.AddListener([this] { OnReportSubmittedFail(); }));
    _managerListeners.Add(_userReportingManager->ScreenshotSelected.AddListener([this] { OnScreenshotSelected(); }));
}

void ContactFormView::Update() {
    if (_waitingForManager) SendWhenManagerIsFree();
}

std::string ContactFormView::StatusText() const { return _statusPanelText ? _statusPanelText->Text() : std::string(); }

void ContactFormView::ShowStatus(const std::string& text, bool withOkButton) {
    if (_statusPanelText) _statusPanelText->SetText(text);
    SetShown(_statusPanelOKButton, withOkButton);
    SetShown(_statusPanel, true);
}

void ContactFormView::ShowPictureChosen(bool chosen) {
    SetShown(_attachScreenshotButton, !chosen);
    SetShown(_captureScreenButton, !chosen);
    SetShown(_attachmentImage, chosen);
}

void ContactFormView::OnSubmitButtonClicked() {
    if (IsAwaitingResult()) return;
    if (!HasAcceptedTerms) {
        ShowStatus(AcceptTermsText, true);
        return;
    }
    if (!_messageField || _messageField->Text().empty()) {
        ShowStatus(EnterMessageText, true);
        return;
    }
    // Shown first: a manager that fails at once answers inside the request.
    ShowStatus(SubmittingText, false);
    // Set before the call, which clears it if the report can go out now. Otherwise it stays set
    // and Update tries again.
    _waitingForManager = true;
    SendWhenManagerIsFree();
}

void ContactFormView::SendWhenManagerIsFree() {
    if (!_userReportingManager) {
        _waitingForManager = false;
        Log::Error("ContactFormView: no UserReportingManager; the feedback cannot be sent");
        // Set only so that OnReportSubmittedFail, which drops results that were not requested,
        // shows the failure.
        _reportRequested = true;
        OnReportSubmittedFail();
        return;
    }
    const auto& manager = *_userReportingManager;
    // A report the manager still holds counts as busy, even when it is neither being created nor
    // being sent.
    if (manager.State() == Backend::UserReportingState::CreatingUserReport || manager.IsSubmitting() ||
        manager.CurrentUserReport()) {
        return;  // another report first; its result is not this form's
    }
    _waitingForManager = false;
    // Both flags are settled before the call, because the manager may report a result from inside
    // CreateUserReport and the handlers need _reportRequested to be true by then.
    _reportRequested = true;
    // The texts are read at the moment of sending, so edits made while waiting are included.
    // _messageField needs no test here, as OnSubmitButtonClicked turns back a null field before it
    // starts a request.
    _userReportingManager->CreateUserReport(_subjectField ? _subjectField->Text() : std::string(), _messageField->Text());
}

void ContactFormView::OnCancelButtonClicked() { SetShown(_parentScrollView, false); }

void ContactFormView::OnToggleValueChanged(bool value) { HasAcceptedTerms = value; }

void ContactFormView::OnAttachScreenshotButtonClicked() {
    // Nothing changes on the form yet; the outcome arrives through OnScreenshotSelected.
    if (_userReportingManager) _userReportingManager->SelectScreenshot(PictureMaxSize);
}

void ContactFormView::OnCaptureScreenButtonClicked() {
    // Only a refusal is shown here; a picture that was taken is shown by OnScreenshotSelected.
    if (_userReportingManager && !_userReportingManager->SelectScreenCapture()) ShowStatus(AttachFailedText, true);
}

void ContactFormView::OnScreenshotSelected() {
    const std::string path = _userReportingManager ? _userReportingManager->ScreenshotPath() : std::string();
    Log::Info("ScreenshotSelected. Path: " + path);
    // An empty path means that no picture was attached, and the attach buttons are left as they
    // are.
    if (path.empty()) {
        ShowStatus(AttachFailedText, true);
        return;
    }
    ShowPictureChosen(true);
}

void ContactFormView::OnDeleteScreenshotButtonClicked() { SetShown(_confirmDeleteScreenshotPanel, true); }

void ContactFormView::OnConfirmDeleteScreenshotButtonClicked() {
    if (_userReportingManager) _userReportingManager->DeleteScreenshot();
    ShowPictureChosen(false);
    SetShown(_confirmDeleteScreenshotPanel, false);
}

void ContactFormView::OnCancelDeleteScreenshotButtonClicked() { SetShown(_confirmDeleteScreenshotPanel, false); }

void ContactFormView::OnPrivacyPolicyLinkClicked() {
    if (_privacyPolicyUrl.empty()) {
        Log::Warning("ContactFormView: no privacy-policy address is set");
        return;
    }
    SystemBrowser::Of(GetWorld()).Open(_privacyPolicyUrl);
}

void ContactFormView::OnReportSubmittedSuccess() {
    if (!_reportRequested) return;
    // Cleared on the first result, so a second event for the same request changes nothing.
    _reportRequested = false;
    submittedSuccessfully = true;
    ShowStatus(SuccessText, true);
}

void ContactFormView::OnReportSubmittedFail() {
    if (!_reportRequested) return;
    _reportRequested = false;
    // With this false, the OK button only closes the panel, and the typed text stays for another
    // try.
    submittedSuccessfully = false;
    ShowStatus(FailText, true);
}

void ContactFormView::OnStatusPanelOKButtonClicked() {
    if (_statusPanelText) _statusPanelText->SetText(" ");
    SetShown(_statusPanel, false);
    if (submittedSuccessfully) ResetForm();
}

void ContactFormView::ResetForm() {
    if (_subjectField) _subjectField->SetText(" ");
    if (_messageField) _messageField->SetText(" ");
    if (_statusPanelText) _statusPanelText->SetText(" ");
    // The picture goes with the form: a later report must not carry it unseen.
    if (_userReportingManager && !_userReportingManager->ScreenshotPath().empty()) _userReportingManager->DeleteScreenshot();
    ShowPictureChosen(false);
    if (_acceptToggle) _acceptToggle->SetIsOn(false);
    // Set directly as well, so that consent is withdrawn even when no toggle is assigned.
    HasAcceptedTerms = false;
    submittedSuccessfully = false;
    SetShown(_statusPanel, false);
    SetShown(_parentScrollView, false);
}

}  // namespace Vell::UI
