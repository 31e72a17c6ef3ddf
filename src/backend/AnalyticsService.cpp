/*
 * Bridges store notifications to the analytics client: Initialize subscribes once a store exists,
 * and the callback captures this, so LateDispose should run before the service goes away.
 */
#include "backend/AnalyticsService.h"

#include "backend/AnalyticsClient.h"
#include "store/App.h"
#include "store/actions/AnalyticsActions.h"

namespace Vell::Backend {

AnalyticsService::AnalyticsService(Store::App& app, AnalyticsClient* client) : _app(app), _client(client) {}

void AnalyticsService::Initialize() {
    if (_subscription || !_app.Store()) return;
    _subscription = _app.Store()->Subscribe([this](const Store::State& state) {
        if (!state.AnalyticsEvent) return;
        if (_client) _client->SendCustomEvent(state.AnalyticsEvent->EventName, state.AnalyticsEvent->EventData);
        // Sent first, while the state still holds the event; the cleared state then stops at the
        // check above.
        _app.Dispatch(Actions::ConsumedAnalyticsEventAction());
    });
}

void AnalyticsService::LateDispose() {
    if (!_subscription) return;
    _subscription->Dispose();
    _subscription.reset();
}

}  // namespace Vell::Backend
