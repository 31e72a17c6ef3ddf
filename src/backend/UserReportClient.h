#pragma once
// The user-report client: makes reports carrying the device's metadata,
// sends them to the backend's report route, and pings the service.
//
// Contract: main thread only. CreateUserReport and SendUserReport answer
// through their callbacks, never inside the call: creation in the next
// Update, sending when the backend's reply arrives. A report that cannot be
// sent now (no answer, a server fault, not logged in yet) is reported as
// failed and kept in the durable outbox under the same key, so it arrives
// once when the service returns; a report the service refuses is dropped.
// Without a transport every send fails.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/IFeedbackTransport.h"

namespace Vell::Backend {

struct UserReportNamedValue {
    std::string Name;
    std::string Value;
};

struct UserReportAttachment {
    std::string Name;
    std::string FileName;
    std::string ContentType;
    std::string Data;  // the bytes as they are
};

struct UserReport {
    std::string ProjectIdentifier;
    std::string Summary;
    std::vector<UserReportNamedValue> Fields;
    std::vector<UserReportNamedValue> Dimensions;
    std::vector<UserReportNamedValue> DeviceMetadata;
    std::vector<UserReportAttachment> Attachments;
    std::string Key;  // the idempotency key of every attempt to send it

    std::optional<std::string> MetadataValue(const std::string& name) const;
};

struct UserReportingClientConfiguration {
    std::string ProjectIdentifier = "vell";
};

// The device metadata: "Platform" (operating system), "Version" (its
// release), "AppVersion", "ScreenSize", "Locale".
std::vector<UserReportNamedValue> CollectDeviceMetadata();

// The wire form the service takes (attachments in base64).
std::string ReportBody(const UserReport& report);

class UserReportClient {
public:
    using MetadataSource = std::function<std::vector<UserReportNamedValue>()>;
    static constexpr const char* ReportPath = "/v1/reports";
    static constexpr const char* PingPath = "/v1/reports/ping";

    explicit UserReportClient(IFeedbackTransport* transport, MetadataSource metadata = CollectDeviceMetadata);

    void Configure(UserReportingClientConfiguration configuration) { _configuration = std::move(configuration); }
    const UserReportingClientConfiguration& Configuration() const { return _configuration; }
    void CreateUserReport(std::function<void(std::shared_ptr<UserReport>)> onCreated);
    void SendUserReport(std::shared_ptr<UserReport> report, std::function<void(bool success)> onDone);
    // Posts the JSON string "Ping" to the ping address of the project; the answer is ignored.
    void Ping();
    void Update();

    bool IsSelfReporting = false;
    bool SendEventsToAnalytics = false;

private:
    IFeedbackTransport* _transport;
    MetadataSource _metadata;
    UserReportingClientConfiguration _configuration;
    std::vector<std::function<void()>> _pending;
    std::shared_ptr<char> _alive = std::make_shared<char>();
};

}  // namespace Vell::Backend
