/*
 * Carries a feedback report from request to reply. CreateUserReport stores the texts and asks the
 * client for a report; the client's callback leads to OnReportCreated, which adds the picture and
 * submits, and the reply callback raises a success or fail event and starts a waiting report.
 * isCreatingUserReport, isSubmitting, _currentUserReport and _sendingReport together tell which
 * stage is reached and whether another request fits. Callbacks given to the client or the picker
 * hold a weak _alive token, since they may run after this object is gone.
 */
#include "backend/UserReportingManager.h"

#include <fstream>
#include <iterator>

#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "engine/ui/PicturePicker.h"
#include "store/App.h"

namespace Vell::Backend {

using Engine::Log;

std::string PlatformVersion(const UserReport& report) {
    return report.MetadataValue("Platform").value_or("Unknown") + "." + report.MetadataValue("Version").value_or("0.0");
}

// Creation is tested first, so it shows even while an earlier report is being sent. Silent mode
// hides the form stages: the state is then Idle though IsSubmitting() may be true.
UserReportingState UserReportingManager::State() const {
    if (isCreatingUserReport) return UserReportingState::CreatingUserReport;
    if (!_currentUserReport || IsInSilentMode) return UserReportingState::Idle;
    return isSubmitting ? UserReportingState::SubmittingForm : UserReportingState::ShowingForm;
}

void UserReportingManager::Awake() {
    // A client set through SetClient beforehand is kept.
    if (!_client) _client = GetWorld().Services().TryGet<UserReportClient>();
}

void UserReportingManager::Start() {
    // The run's container exists once every object of the first scene is awake.
    if (auto* container = GetWorld().Services().TryGet<Engine::Di::Container>(); container && !_app) {
        _app = container->TryResolve<Store::App>();
    }
    if (!_client) {
        Log::Warning("UserReportingManager: no user-report client; reports will not be sent this run");
        return;
    }
    _client->Configure(UserReportingClientConfiguration{});
    _client->Ping();
}

void UserReportingManager::Update() {
    if (!_client) return;
    _client->IsSelfReporting = IsSelfReporting;
    _client->SendEventsToAnalytics = SendEventsToAnalytics;
    _client->Update();
}

void UserReportingManager::CreateUserReport(const std::string& summary, const std::string& description) {
    // While A is being sent, current and sending are both A, so B may be created. As long as B is
    // being made, this line drops C; once B is current, the two pointers differ and the next check
    // drops it.
    if (isCreatingUserReport) return;
    // One report waits behind the one being sent, no more.
    if (isSubmitting && _currentUserReport && _currentUserReport != _sendingReport) return;
    Log::Info("User report: " + summary + " - " + description);
    reportSummary = summary;
    reportDescription = description;
    isCreatingUserReport = true;
    if (!_client) {
        // Nothing to create it with: the report fails the way a failed send does.
        isCreatingUserReport = false;
        Log::Error("Error uploading report!");
        RaiseUserReportSubmittedFail();
        return;
    }
    std::weak_ptr<char> alive = _alive;
    _client->CreateUserReport([this, alive](std::shared_ptr<UserReport> report) {
        if (!alive.expired()) OnReportCreated(std::move(report));
    });
}

void UserReportingManager::OnReportCreated(std::shared_ptr<UserReport> report) {
    if (report->ProjectIdentifier.empty()) {
        Log::Warning("The project identifier of the user-report service is not configured");
    }
    // The path outlives the report: the next one carries the same picture unless another is
    // selected or DeleteScreenshot is called.
    if (!screenshotPath.empty()) {
        Log::Info("Attach screenshot: " + screenshotPath);
        std::ifstream file(screenshotPath, std::ios::binary);
        if (file) {
            report->Attachments.push_back({"Screenshot.png", "Screenshot.png", "image/png",
                                           std::string(std::istreambuf_iterator<char>(file), {})});
        } else {
            Log::Warning("Cannot read the screenshot " + screenshotPath + "; the report goes without it");
        }
    }
    report->Dimensions.push_back({"Platform.Version", PlatformVersion(*report)});
    isCreatingUserReport = false;
    // Must be set before SubmitUserReport, which returns at once when another send is running and
    // so leaves this report waiting here.
    _currentUserReport = std::move(report);
    Log::Info("User Report created");
    SubmitUserReport();
}

void UserReportingManager::SubmitUserReport() {
    if (isSubmitting || !_currentUserReport) return;
    isSubmitting = true;
    // Summary and fields have to be in place before the send, because the client writes out the
    // body within that call.
    _currentUserReport->Summary = reportSummary;
    std::string username;
    // Without an app or a store the field is still sent, with an empty name.
    if (_app && _app->Store()) username = _app->Store()->GetState().UserData.Username.value_or("");
    _currentUserReport->Fields.push_back({"Username", username});
    _currentUserReport->Fields.push_back({"Description", reportDescription});
    RaiseUserReportSubmitting();
    std::weak_ptr<char> alive = _alive;
    std::shared_ptr<UserReport> sent = _currentUserReport;
    _sendingReport = sent;
    _client->SendUserReport(sent, [this, alive, sent](bool success) {
        if (alive.expired()) return;
        // Cleared before the events, so that a listener sees the send as over and may start
        // another.
        isSubmitting = false;
        _sendingReport.reset();
        // A report created while this one was being sent is current now; it goes next.
        if (_currentUserReport == sent) _currentUserReport.reset();
        if (success) {
            Log::Info("Upload report complete");
            RaiseUserReportSubmittedSuccess();
        } else {
            Log::Error("Error uploading report!");
            RaiseUserReportSubmittedFail();
        }
        // A listener may have destroyed this object or already submitted the waiting report, so
        // both are asked again; alive comes first because the rest reads members.
        if (!alive.expired() && _currentUserReport && !isSubmitting) SubmitUserReport();
    });
}

void UserReportingManager::SelectScreenshot(int maxSize) {
    Engine::PicturePicker& picker = Engine::PicturePicker::Of(GetWorld());
    if (picker.IsOpen()) return;
    std::weak_ptr<char> alive = _alive;
    picker.Open({PickerTitle, "image/png", maxSize}, [this, alive](std::optional<std::string> path) {
        // An answer without a path leaves the earlier picture chosen.
        if (alive.expired() || !path) return;
        screenshotPath = *path;
        RaiseScreenshotSelected();
    });
}

bool UserReportingManager::SelectScreenCapture() {
    auto path = Engine::PicturePicker::Of(GetWorld()).CaptureScreen();
    if (!path) return false;
    screenshotPath = *path;
    RaiseScreenshotSelected();
    return true;
}

void UserReportingManager::DeleteScreenshot() {
    Log::Info("DeleteScreenshot");
    // Only the choice is forgotten; the file stays on disk.
    screenshotPath.clear();
}

void UserReportingManager::RaiseUserReportSubmitting() {
    if (UserReportSubmitting.ListenerCount() || UserReportSubmitting.PersistentCount()) UserReportSubmitting.Invoke();
}
void UserReportingManager::RaiseUserReportSubmittedSuccess() {
    if (UserReportSubmittedSuccess.ListenerCount() || UserReportSubmittedSuccess.PersistentCount()) UserReportSubmittedSuccess.Invoke();
}
void UserReportingManager::RaiseUserReportSubmittedFail() {
    if (UserReportSubmittedFail.ListenerCount() || UserReportSubmittedFail.PersistentCount()) UserReportSubmittedFail.Invoke();
}
void UserReportingManager::RaiseScreenshotSelected() {
    if (ScreenshotSelected.ListenerCount() || ScreenshotSelected.PersistentCount()) ScreenshotSelected.Invoke();
}

}  // namespace Vell::Backend
