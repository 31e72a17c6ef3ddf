#pragma once
// The game-backend client against vell-server over HTTP.
//
// Contract:
// - Main thread only. The owner calls Update(now) once per frame with the
//   game's unscaled time in seconds; replies, availability changes and
//   resends all happen inside Update.
// - Durable requests (LogEvent, AccountDetails, GetMyTeams with Durable set)
//   are written to the outbox in the data folder before the call returns and
//   sent one at a time, in order, each with its idempotency key; a failed
//   attempt (no connection, a server error) is retried with a doubling delay
//   until the server answers. An answer of 401 holds the outbox until the
//   next successful Authenticate. Entries left by an earlier run are sent
//   too; their reply handlers were lost with that run.
// - A feedback Post made while a log-in is on its way and no session exists
//   yet waits for that log-in's answer, then goes (with the session when it
//   succeeded), rather than being refused for want of it.
// - Authenticate is never durable: the password is not written anywhere.
//   The session token lives in memory only and is kept out of JSONString.
// - Availability: true once the server answers anything, false when it
//   cannot be reached or after Disconnect; handlers are called on each
//   change. The client connects when made.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <functional>
#include <vector>

#include "backend/IBackendClient.h"
#include "backend/IFeedbackTransport.h"
#include "backend/Outbox.h"
#include "engine/net/HttpClient.h"

namespace Vell::Backend {

struct HttpBackendOptions {
    std::string BaseUrl;               // e.g. "http://127.0.0.1:8080"
    std::filesystem::path DataFolder;  // holds "outbox.sqlite"
    long TimeoutMs = 10000;
    double FirstRetrySeconds = 0.5;
    double MaxRetrySeconds = 30.0;
};

class HttpBackendClient final : public IBackendClient, public IFeedbackTransport {
public:
    explicit HttpBackendClient(HttpBackendOptions options);
    ~HttpBackendClient() override;

    void Authenticate(const AuthenticationRequest& request, ReplyHandler<AuthenticationReply> onReply) override;
    void AccountDetails(const AccountDetailsRequest& request, ReplyHandler<AccountDetailsReply> onReply) override;
    void GetMyTeams(const GetMyTeamsRequest& request, ReplyHandler<GetMyTeamsReply> onReply) override;
    void LogEvent(const LogEventRequest& request, ReplyHandler<LogEventReply> onReply) override;

    bool IsAvailable() const override { return _available; }
    bool IsAuthenticated() const override { return !_token.empty(); }
    void Connect() override;
    void Disconnect() override;
    Engine::Rx::Subscription AddAvailabilityHandler(AvailabilityHandler handler) override;

    // Feedback posts (reports, analytics) with this client's session.
    void Post(const std::string& path, const std::string& body, const std::string& key,
              std::function<void(const FeedbackReply&)> onDone) override;
    void PostDurable(const std::string& path, const std::string& body, const std::string& key) override;

    void Update(double nowSeconds);
    std::size_t OutboxSize() const { return _outbox.Size(); }
    // Waits (at most timeoutMs) until every request sent so far has its
    // answer or has failed; the replies still reach their handlers only in
    // Update. For headless runs, whose clock runs ahead of real time.
    bool WaitForReplies(int timeoutMs) { return _http.WaitForAllFinished(timeoutMs); }
    Engine::Net::HttpClient& Transport() { return _http; }

private:
    using RawHandler = std::function<void(const Engine::Net::HttpResponse&)>;
    void Send(const std::string& method, const std::string& path, const std::string& body, const std::string& key,
              RawHandler onDone);
    void SendDurable(const std::string& method, const std::string& path, const std::string& body, RawHandler onDone,
                     const std::string& key = "");
    void Pump();
    void Ping();
    void Observe(const Engine::Net::HttpResponse& response);
    void SetAvailable(bool available);
    void Backoff();

    HttpBackendOptions _options;
    Engine::Net::HttpClient _http;
    Outbox _outbox;
    std::string _token;
    // By registration number; shared so that a handle can tell whether the client is gone.
    std::shared_ptr<std::map<std::uint64_t, AvailabilityHandler>> _availabilityHandlers =
        std::make_shared<std::map<std::uint64_t, AvailabilityHandler>>();
    std::uint64_t _nextHandlerId = 0;
    std::map<std::int64_t, RawHandler> _durableHandlers;  // by outbox id, this run only
    std::shared_ptr<char> _alive = std::make_shared<char>();
    double _now = 0;
    double _retryAt = 0;
    double _retryDelay;
    bool _available = false;
    bool _connected = false;
    bool _pingInFlight = false;
    bool _outboxInFlight = false;
    bool _waitingForAuth = false;
    int _logInsInFlight = 0;
    // Feedback posts made while a log-in is on its way without a session yet:
    // sent once it has answered (with its session when it succeeded).
    std::vector<std::function<void()>> _postsAfterLogIn;
};

}  // namespace Vell::Backend
