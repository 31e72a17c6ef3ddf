#pragma once
// Forwards the store's pending analytics event (SendAnalyticsEventAction)
// to the analytics client and clears it (ConsumedAnalyticsEventAction).
//
// Contract: Initialize subscribes; each notification in which an event is
// pending sends it once and dispatches the clearing action from inside the
// notification, so the cleared state reaches every later subscriber before
// that notification ends. LateDispose ends the subscription (idempotent).
// Without a client events are cleared and dropped.
#include <optional>

#include "engine/di/Interfaces.h"
#include "engine/rx/Subscription.h"

namespace Vell::Store {
class App;
}

namespace Vell::Backend {

class AnalyticsClient;

class AnalyticsService : public Engine::Di::IInitializable, public Engine::Di::ILateDisposable {
public:
    AnalyticsService(Store::App& app, AnalyticsClient* client);
    void Initialize() override;
    void LateDispose() override;

private:
    Store::App& _app;
    AnalyticsClient* _client;
    std::optional<Engine::Rx::Subscription> _subscription;
};

}  // namespace Vell::Backend
