#pragma once
// Feedback reports and analytics events, beside the game backend's requests.
//
// Routes (JSON bodies, "Content-Type: application/json" required on posts):
//   POST /v1/reports/ping   the body is the JSON string "Ping"; no log-in needed
//   POST /v1/reports        a report (below); needs a session; an
//                           "Idempotency-Key" makes a repeat store nothing new
//   GET  /v1/reports        every report, newest first; administrators only
//   GET  /v1/reports/ID     one report with its attachments' bytes (base64); administrators only
//   POST /v1/analytics      {"events": [{"name", "values": {...}, "time": SECONDS}]}; needs a session
//
// A report: {"summary": TEXT, "fields": [{"name", "value"}], "dimensions":
// [{"name", "value"}], "deviceMetadata": [{"name", "value"}], "attachments":
// [{"name", "fileName", "contentType": "image/png", "data": BASE64}]}. An
// attachment must be a PNG (checked by its signature) of at most
// MaxAttachmentBytes; a report is checked whole before anything is stored.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/BackendService.h"
#include "server/ServiceErrors.h"

namespace Vell::Server {

inline constexpr std::size_t MaxAttachmentBytes = 2 * 1024 * 1024;
inline constexpr std::size_t MaxReportBodyBytes = 3 * 1024 * 1024;
inline constexpr std::size_t MaxAnalyticsBatch = 200;

bool IsFeedbackPath(std::string_view path);

struct FeedbackContext {
    ISqlDatabase& Db;
    std::function<CallerInfo(const ServiceRequest&)> RequireCaller;  // throws RequestError
    std::int64_t Now;
};

// Answers every feedback route; errors are answered here, never thrown.
ServiceResponse HandleFeedback(const ServiceRequest& request, const FeedbackContext& context);

// Administration (the command line). A report as listed: id, "userName",
// "summary", "createdAt", "fields", "dimensions", "deviceMetadata" and
// "attachments" (name, fileName, contentType, size, sha256; with withData
// also "data", base64).
Backend::Json ListReports(ISqlDatabase& db);
std::optional<Backend::Json> FindReport(ISqlDatabase& db, const std::string& id, bool withData);
// Attachment bytes of a report by attachment name; nullopt when absent.
std::optional<std::string> ReportAttachment(ISqlDatabase& db, const std::string& id, const std::string& name);
// Analytics events in the order received ({"userName", "name", "values", "time", "receivedAt"});
// only one account's when user is not empty.
Backend::Json ListAnalyticsEvents(ISqlDatabase& db, const std::string& user);

}  // namespace Vell::Server
