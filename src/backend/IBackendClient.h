#pragma once
// The game-backend client as the app sees it.
//
// Every request is answered once through its reply handler, on the main
// thread (a client that works on other threads posts the reply back). A
// client may answer at once, inside the call, so callers must not rely on
// the handler running later. Durable requests are queued and resent by the
// client until delivered; their handler runs when the reply finally comes.
#include <functional>

#include "backend/BackendTypes.h"
#include "engine/rx/Subscription.h"

namespace Vell::Backend {

class IBackendClient {
public:
    template <class Reply>
    using ReplyHandler = std::function<void(const Reply&)>;
    using AvailabilityHandler = std::function<void(bool available)>;

    virtual ~IBackendClient() = default;

    virtual void Authenticate(const AuthenticationRequest& request, ReplyHandler<AuthenticationReply> onReply) = 0;
    virtual void AccountDetails(const AccountDetailsRequest& request, ReplyHandler<AccountDetailsReply> onReply) = 0;
    virtual void GetMyTeams(const GetMyTeamsRequest& request, ReplyHandler<GetMyTeamsReply> onReply) = 0;
    virtual void LogEvent(const LogEventRequest& request, ReplyHandler<LogEventReply> onReply) = 0;

    // Connection: whether the service can be reached, whether the player is
    // authenticated, and the availability notification (called with the new
    // availability each time it changes, until the returned handle is
    // disposed; disposing it after the client is gone does nothing).
    virtual bool IsAvailable() const = 0;
    virtual bool IsAuthenticated() const = 0;
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual Engine::Rx::Subscription AddAvailabilityHandler(AvailabilityHandler handler) = 0;
};

}  // namespace Vell::Backend
