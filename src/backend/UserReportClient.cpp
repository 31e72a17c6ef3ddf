/*
 * Builds user reports, turns them into JSON and posts them through the transport. New reports, and
 * the failure of sends that cannot start, wait in _pending until Update delivers them, so Update
 * must keep running for those callbacks to arrive; replies to posts come through the transport
 * instead. One key, made with the report, goes with the first post and with the durable copy filed
 * when that post is worth retrying.
 */
#include "backend/UserReportClient.h"

#include <sodium.h>
#include <sys/utsname.h>

#include <cstdlib>

#include "backend/BackendTypes.h"
#include "backend/Outbox.h"
#include "engine/log/Log.h"

#ifndef VELL_APP_VERSION
#define VELL_APP_VERSION "0.0.0"
#endif

namespace Vell::Backend {

using Engine::Log;

namespace {

std::string Base64(const std::string& bytes) {
    // The macro counts the ending NUL: 3 bytes give 4 characters and a length of 5, cut back to 4
    // below.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

Json NamedValues(const std::vector<UserReportNamedValue>& values) {
    Json out = Json::array();
    for (const auto& v : values) out.push_back(Json{{"name", v.Name}, {"value", v.Value}});
    return out;
}

}  // namespace

std::optional<std::string> UserReport::MetadataValue(const std::string& name) const {
    for (const auto& entry : DeviceMetadata) {
        if (entry.Name == name) return entry.Value;
    }
    return std::nullopt;
}

std::vector<UserReportNamedValue> CollectDeviceMetadata() {
    std::vector<UserReportNamedValue> out;
    utsname system{};
    if (uname(&system) == 0) {
        out.push_back({"Platform", system.sysname});
        out.push_back({"Version", system.release});
    }
    out.push_back({"AppVersion", VELL_APP_VERSION});
    out.push_back({"ScreenSize", "750x1334"});
    const char* locale = std::getenv("LC_ALL");
    // An empty variable counts as unset: an empty LC_ALL with LANG set to en_GB.UTF-8 reports
    // en_GB.UTF-8.
    if (!locale || !*locale) locale = std::getenv("LANG");
    out.push_back({"Locale", locale && *locale ? locale : "C"});
    return out;
}

std::string ReportBody(const UserReport& report) {
    Json body = Json::object();
    body["summary"] = report.Summary;
    body["projectIdentifier"] = report.ProjectIdentifier;
    body["fields"] = NamedValues(report.Fields);
    body["dimensions"] = NamedValues(report.Dimensions);
    body["deviceMetadata"] = NamedValues(report.DeviceMetadata);
    Json attachments = Json::array();
    for (const auto& a : report.Attachments) {
        attachments.push_back(Json{{"name", a.Name}, {"fileName", a.FileName}, {"contentType", a.ContentType},
                                   {"data", Base64(a.Data)}});
    }
    body["attachments"] = std::move(attachments);
    // The default handler throws on text that is not valid UTF-8; replace puts U+FFFD there, so a
    // report with broken text can still go out.
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

UserReportClient::UserReportClient(IFeedbackTransport* transport, MetadataSource metadata)
    : _transport(transport), _metadata(std::move(metadata)) {
    if (sodium_init() < 0) throw std::runtime_error("user reports: libsodium could not be initialised");
}

void UserReportClient::CreateUserReport(std::function<void(std::shared_ptr<UserReport>)> onCreated) {
    auto report = std::make_shared<UserReport>();
    report->ProjectIdentifier = _configuration.ProjectIdentifier;
    if (_metadata) report->DeviceMetadata = _metadata();
    report->Key = NewIdempotencyKey();
    _pending.push_back([report, onCreated = std::move(onCreated)] { onCreated(report); });
}

void UserReportClient::SendUserReport(std::shared_ptr<UserReport> report, std::function<void(bool)> onDone) {
    if (!_transport || !report) {
        _pending.push_back([onDone = std::move(onDone)] { onDone(false); });
        return;
    }
    // Fixed before the post, so that a later change to the report cannot make the durable copy
    // differ from the first attempt under the same key.
    const std::string body = ReportBody(*report);
    std::weak_ptr<char> alive = _alive;
    // Copied so that the reply handler can file the report again without reaching into the client,
    // which may be gone by then; the transport has to outlive the reply.
    IFeedbackTransport* transport = _transport;
    _transport->Post(ReportPath, body, report->Key,
                     [alive, transport, body, key = report->Key, onDone = std::move(onDone)](const FeedbackReply& reply) {
                         if (reply.Status == 200) {
                             onDone(true);
                             return;
                         }
                         if (reply.WorthRetrying()) {
                             // The caller hears false below although the report is still on its
                             // way; making a new report from the same text would deliver it twice.
                             transport->PostDurable(ReportPath, body, key);
                             Log::Warning("User report not sent now (" +
                                          (reply.TransportFailed() ? reply.Error : "HTTP " + std::to_string(reply.Status)) +
                                          "); kept in the outbox until the service returns");
                         } else {
                             Log::Error("User report refused by the service: " + reply.Body);
                         }
                         if (!alive.expired()) onDone(false);
                     });
}

void UserReportClient::Ping() {
    if (!_transport) return;
    // The default configuration gives /v1/reports/ping?project=vell.
    _transport->Post(std::string(PingPath) + "?project=" + _configuration.ProjectIdentifier, "\"Ping\"", "",
                     [](const FeedbackReply&) {});
}

void UserReportClient::Update() {
    // A callback may queue more work; that waits for the next Update.
    auto pending = std::move(_pending);
    // A moved-from vector is only promised to be valid, not empty, hence the clear. Running from
    // the local list also keeps the loop's iterators valid when a callback appends to _pending.
    _pending.clear();
    for (auto& run : pending) run();
}

}  // namespace Vell::Backend
