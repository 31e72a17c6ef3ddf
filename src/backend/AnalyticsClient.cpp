/*
 * Queues events in memory and hands them to the transport as one JSON body. Both the count limit
 * and the age limit end in Flush; ages are measured on the clock that Update sets, so a waiting
 * batch ages only while Update is called.
 */
#include "backend/AnalyticsClient.h"

#include <chrono>

#include "backend/Outbox.h"

namespace Vell::Backend {

AnalyticsClient::AnalyticsClient(IFeedbackTransport* transport, bool enabled, std::function<std::int64_t()> wallClock)
    : _transport(transport), _enabled(enabled && transport), _wallClock(std::move(wallClock)) {
    if (!_wallClock) {
        _wallClock = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    }
}

AnalyticsClient::~AnalyticsClient() { Flush(); }

void AnalyticsClient::SendCustomEvent(const std::string& name, const Json& values) {
    if (!_enabled) return;
    // Only the first event of a batch sets the age; later ones do not extend the wait.
    if (_pending.empty()) _oldestAt = _now;
    _pending.push_back(Json{{"name", name}, {"values", values.is_object() ? values : Json::object()}, {"time", _wallClock()}});
    if (_pending.size() >= BatchSize) Flush();
}

void AnalyticsClient::Update(double nowSeconds) {
    _now = nowSeconds;
    if (!_pending.empty() && _now - _oldestAt >= BatchSeconds) Flush();
}

void AnalyticsClient::Flush() {
    if (_pending.empty() || !_transport) return;
    Json body = Json::object();
    body["events"] = std::move(_pending);
    _pending.clear();
    // Invalid UTF-8 is replaced, where the default handler would throw.
    _transport->PostDurable(Path, body.dump(-1, ' ', false, Json::error_handler_t::replace), NewIdempotencyKey());
}

}  // namespace Vell::Backend
