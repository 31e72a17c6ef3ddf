#pragma once
// The one feedback-report manager of a run, on the "Game Controller": makes
// a report (summary, description, the chosen picture, the device's
// "Platform.Version"), adds "Username" and "Description" and sends it
// through the user-report client. One report at a time: a create request
// while one is being created is dropped; a report being sent blocks a new
// send: a report created while another is being sent waits and is sent
// when that one finishes (one waits; a further request is dropped).
//
// Lifecycle: Start configures the client (from the world's services) and
// pings the service; Update copies IsSelfReporting and SendEventsToAnalytics
// to the client and runs its per-frame update, which delivers the client's
// callbacks, so every state change happens on the main thread. Without a
// client (a test world, no backend) each report fails.
#include <memory>
#include <string>

#include "backend/IUserReportFiler.h"
#include "backend/UserReportClient.h"
#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"

namespace Vell::Store {
class App;
}

namespace Vell::Backend {

enum class UserReportingState { Idle = 0, CreatingUserReport = 1, ShowingForm = 2, SubmittingForm = 3 };

class UserReportingManager : public Engine::Component, public IUserReportFiler {
public:
    static constexpr const char* PickerTitle = "Select a PNG image";

    void CreateUserReport(const std::string& summary, const std::string& description) override;
    void SubmitUserReport();
    void SelectScreenshot(int maxSize);
    // The app's current frame as the picture to attach; false when it cannot be captured.
    bool SelectScreenCapture();
    void DeleteScreenshot();
    bool IsSubmitting() const { return isSubmitting; }
    UserReportingState State() const;
    const std::string& ScreenshotPath() const { return screenshotPath; }
    const std::shared_ptr<UserReport>& CurrentUserReport() const { return _currentUserReport; }

    // For tests and tools: the client to use instead of the world's.
    void SetClient(UserReportClient* client) { _client = client; }
    void SetApp(Store::App* app) { _app = app; }

    Engine::EditorEvent<> UserReportSubmitting;
    Engine::EditorEvent<> UserReportSubmittedSuccess;
    Engine::EditorEvent<> UserReportSubmittedFail;
    Engine::EditorEvent<> ScreenshotSelected;

    bool IsInSilentMode = false;
    bool IsSelfReporting = false;
    bool SendEventsToAnalytics = false;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

    virtual void RaiseUserReportSubmitting();
    virtual void RaiseUserReportSubmittedSuccess();
    virtual void RaiseUserReportSubmittedFail();
    virtual void RaiseScreenshotSelected();

private:
    void OnReportCreated(std::shared_ptr<UserReport> report);

    bool isCreatingUserReport = false;
    bool isSubmitting = false;
    std::string reportSummary;
    std::string reportDescription;
    std::string screenshotPath;
    std::shared_ptr<UserReport> _currentUserReport;
    std::shared_ptr<UserReport> _sendingReport;
    Store::App* _app = nullptr;
    UserReportClient* _client = nullptr;
    std::shared_ptr<char> _alive = std::make_shared<char>();
};

// The dimension "Platform.Version" of the metadata: "Unknown" and "0.0" stand in for what it lacks.
std::string PlatformVersion(const UserReport& report);

}  // namespace Vell::Backend
