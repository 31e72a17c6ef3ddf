#pragma once
// The contact form of the about panel: subject and message, the accept-terms
// toggle, a picture to attach (the file chooser, or a picture of the current
// screen) with a confirmed delete, the privacy-policy link, and the status
// panel that shows validation, progress and the result of a send.
//
// Lifecycle: while enabled it listens to the report manager's
// UserReportSubmittedSuccess, UserReportSubmittedFail and ScreenshotSelected,
// and shows the attach buttons or the attachment marker as the manager's
// picture says; Awake binds the buttons (until destroyed), so a click in the
// frame the form appears is answered. The accept toggle calls
// OnToggleValueChanged through its scene binding.
//
// Sending: OnSubmitButtonClicked validates (terms first, then an empty
// message; a message of spaces counts), then shows "Submitting feedback..."
// without its OK button and asks the manager for one report. While the
// manager is busy with another report (an automatic one being made or
// sent) the request waits (checked each frame) so that the result shown is
// always this form's own; results of reports the form did not ask for are
// ignored. A second submit while one is in flight does nothing.
//
// Reset (OK after a success): both fields one space, status one space, the
// picture removed from the manager and the attach buttons back, toggle off,
// status panel and form hidden.
#include <string>

#include "engine/core/Component.h"
#include "engine/rx/Subscription.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/text/RichTextLabel.h"

namespace Vell::Backend {
class UserReportingManager;
}

namespace Vell::UI {

class ContactFormView : public Engine::Component {
public:
    static constexpr const char* AcceptTermsText = "Please accept the terms of the privacy policy";
    static constexpr const char* EnterMessageText = "Please enter a message";
    static constexpr const char* SubmittingText = "Submitting feedback...";
    static constexpr const char* SuccessText = "Complete! Thank you for your feedback.";
    static constexpr const char* FailText = "Error sending feedback. Please contact Vell support";
    static constexpr const char* AttachFailedText = "Could not attach file";
    static constexpr int PictureMaxSize = 512;

    void OnSubmitButtonClicked();
    void OnCancelButtonClicked();
    void OnToggleValueChanged(bool value);
    void OnAttachScreenshotButtonClicked();
    void OnCaptureScreenButtonClicked();
    void OnScreenshotSelected();
    void OnDeleteScreenshotButtonClicked();
    void OnConfirmDeleteScreenshotButtonClicked();
    void OnCancelDeleteScreenshotButtonClicked();
    void OnPrivacyPolicyLinkClicked();
    void OnReportSubmittedSuccess();
    void OnReportSubmittedFail();
    void OnStatusPanelOKButtonClicked();

    bool HasAcceptedTerms = false;
    bool SubmittedSuccessfully() const { return submittedSuccessfully; }
    // A send asked for and not answered yet (waiting for the manager or for the result).
    bool IsAwaitingResult() const { return _waitingForManager || _reportRequested; }
    std::string StatusText() const;

    Engine::InputField* _subjectField = nullptr;
    Engine::InputField* _messageField = nullptr;
    Engine::GameObject* _attachmentImage = nullptr;
    Engine::GameObject* _statusPanel = nullptr;
    Engine::RichTextLabel* _statusPanelText = nullptr;
    Engine::Button* _statusPanelOKButton = nullptr;
    Engine::GameObject* _confirmDeleteScreenshotPanel = nullptr;
    Engine::Button* _submitButton = nullptr;
    Engine::Button* _cancelButton = nullptr;
    Engine::Button* _attachScreenshotButton = nullptr;
    Engine::Button* _captureScreenButton = nullptr;
    Engine::Button* _deleteScreenshotButton = nullptr;
    Engine::Button* _confirmDeleteScreenshotButton = nullptr;
    Engine::Button* _cancelDeleteScreenshotButton = nullptr;
    Engine::Button* _privacyPolicyLinkButton = nullptr;
    Engine::Toggle* _acceptToggle = nullptr;
    Engine::GameObject* _parentScrollView = nullptr;
    Backend::UserReportingManager* _userReportingManager = nullptr;
    // From the settings ("privacyPolicyUrl") unless the scene sets one.
    std::string _privacyPolicyUrl;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override { _managerListeners.DisposeAll(); }

private:
    void ShowStatus(const std::string& text, bool withOkButton);
    void ShowPictureChosen(bool chosen);
    void SendWhenManagerIsFree();
    void ResetForm();
    static void SetShown(Engine::GameObject* object, bool shown);
    static void SetShown(Engine::Component* part, bool shown);

    bool submittedSuccessfully = false;
    bool _waitingForManager = false;
    bool _reportRequested = false;
    Engine::Rx::DisposeBag _managerListeners;
};

}  // namespace Vell::UI
