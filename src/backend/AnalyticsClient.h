#pragma once
// Usage events to the backend's analytics route, batched: events wait in
// memory and go as one durable request (the outbox: written before the
// flush returns, sent until delivered, across runs) when BatchSize are
// waiting, when the oldest has waited BatchSeconds of the caller's clock,
// or at Flush and destruction. Sending happens on the HTTP client's worker,
// never in the frame. Disabled, it keeps and sends nothing.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backend/BackendTypes.h"
#include "backend/IFeedbackTransport.h"

namespace Vell::Backend {

class AnalyticsClient {
public:
    static constexpr const char* Path = "/v1/analytics";
    static constexpr std::size_t BatchSize = 50;
    static constexpr double BatchSeconds = 2.0;

    // wallClock gives the events' time in seconds since the epoch; the system clock when empty.
    AnalyticsClient(IFeedbackTransport* transport, bool enabled, std::function<std::int64_t()> wallClock = {});
    ~AnalyticsClient();
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    bool Enabled() const { return _enabled; }
    void SendCustomEvent(const std::string& name, const Json& values);
    void Update(double nowSeconds);
    void Flush();
    std::size_t Pending() const { return _pending.size(); }

private:
    IFeedbackTransport* _transport;
    bool _enabled;
    std::function<std::int64_t()> _wallClock;
    std::vector<Json> _pending;
    double _now = 0;
    double _oldestAt = 0;
};

}  // namespace Vell::Backend
