#pragma once
// Plain actions handled by AnalyticsReducers.
#include <string>
#include <utility>
#include "engine/json/Json.h"

#include "store/Redux.h"

namespace Vell::Actions {

// The entry of the analytics channel: an event for the analytics service to send.
class SendAnalyticsEventAction : public Redux::IAction {
public:
    SendAnalyticsEventAction(std::string eventName, Engine::Json eventData) : _eventName(std::move(eventName)), _eventData(std::move(eventData)) {}
    const std::string& EventName() const { return _eventName; }
    const Engine::Json& EventData() const { return _eventData; }

private:
    std::string _eventName;
    Engine::Json _eventData;
};

// The analytics service has sent the pending event.
class ConsumedAnalyticsEventAction : public Redux::IAction {};

}  // namespace Vell::Actions
