/*
 * Sends requests to the backend over HTTP: plain ones once through Send, durable ones through an
 * outbox on disk that Pump empties from the front. Observe updates availability from each answer
 * before the request's own handler runs. Pump goes on only when connected, available, past the
 * retry time, with no entry in flight and no log-in awaited. Pings find out when an unreachable
 * server is back, and a successful log-in releases a held outbox.
 */
#include "backend/HttpBackendClient.h"

#include "engine/log/Log.h"

namespace Vell::Backend {

using Engine::Net::HttpRequest;
using Engine::Net::HttpResponse;

namespace {

// The reply's JSON text and error flag. A transport failure gets a JSON text
// of its own; the session token is removed from the text.
template <class Reply>
Json Fill(Reply& reply, const HttpResponse& response) {
    // Parsing without exceptions yields a discarded value for bad text, so a body such as "<html>"
    // takes the BAD_REPLY branch and counts as an error even with status 200.
    Json body = response.TransportFailed() ? Json() : Json::parse(response.Body, nullptr, false);
    if (!body.is_object()) {
        Json error = Json::object();
        error["code"] = response.TransportFailed() ? "UNREACHABLE" : "BAD_REPLY";
        error["message"] = response.TransportFailed() ? response.Error : "the reply is not a JSON object";
        body = Json::object();
        body["error"] = std::move(error);
    }
    reply.HasErrors = body.contains("error") || response.Status >= 400 || response.TransportFailed();
    // The token is erased from a copy, because Authenticate still reads it from the returned body.
    Json shown = body;
    shown.erase("authToken");
    reply.JSONString = shown.dump(-1, ' ', false, Json::error_handler_t::replace);
    return body;
}

std::string TextOf(const Json& body, const char* name) {
    auto it = body.find(name);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An outbox entry answered with 429 or 503 is tried again, while 400 or 404 is final. Pump treats
// 401 separately.
bool IsRetryable(const HttpResponse& response) {
    return response.TransportFailed() || response.Status >= 500 || response.Status == 429;
}

}  // namespace

HttpBackendClient::HttpBackendClient(HttpBackendOptions options)
    : _options(std::move(options)),
      _outbox(_options.DataFolder / "outbox.sqlite"),
      _retryDelay(_options.FirstRetrySeconds) {
    Connect();
}

HttpBackendClient::~HttpBackendClient() = default;

void HttpBackendClient::Send(const std::string& method, const std::string& path, const std::string& body,
                             const std::string& key, RawHandler onDone) {
    HttpRequest request;
    request.Method = method;
    request.Url = _options.BaseUrl + path;
    request.Body = body;
    request.TimeoutMs = _options.TimeoutMs;
    request.Headers.emplace_back("Content-Type", "application/json");
    if (!_token.empty()) request.Headers.emplace_back("Authorization", "Bearer " + _token);
    if (!key.empty()) request.Headers.emplace_back("Idempotency-Key", key);
    // The callback may outlive the client, so it checks this pointer before touching any member.
    // _alive is declared after _http and is therefore destroyed before it.
    std::weak_ptr<char> alive = _alive;
    _http.Send(std::move(request), [this, alive, onDone = std::move(onDone)](const HttpResponse& response) {
        if (alive.expired()) return;
        // Availability must be set first: the ping's handler calls Pump, which does nothing while
        // _available is false.
        Observe(response);
        onDone(response);
    });
}

void HttpBackendClient::SendDurable(const std::string& method, const std::string& path, const std::string& body,
                                    RawHandler onDone, const std::string& key) {
    const std::int64_t id = _outbox.Add(method, path, body, key);
    // Stored before Pump, which may send the entry at once. Entries from an earlier run have no
    // handler here.
    _durableHandlers[id] = std::move(onDone);
    Pump();
}

void HttpBackendClient::Authenticate(const AuthenticationRequest& request, ReplyHandler<AuthenticationReply> onReply) {
    Json body = Json::object();
    body["userName"] = request.UserName;
    body["password"] = request.Password;
    // A count, not a flag, because log-ins may overlap; held posts wait until the last is
    // answered.
    ++_logInsInFlight;
    Send("POST", "/v1/authenticate", body.dump(), "", [this, onReply](const HttpResponse& response) {
        --_logInsInFlight;
        AuthenticationReply reply;
        const Json json = Fill(reply, response);
        if (!reply.HasErrors) {
            reply.UserId = TextOf(json, "userId");
            // The token is in place before onReply runs, so requests made there carry it. A failed
            // log-in leaves an existing token alone.
            _token = TextOf(json, "authToken");
            _waitingForAuth = false;
            Pump();
        }
        if (onReply) onReply(reply);
        if (_logInsInFlight == 0) {
            // The count is tested after onReply, so a log-in started there keeps the posts
            // waiting. Moving the list out keeps later additions from disturbing the loop.
            auto waiting = std::move(_postsAfterLogIn);
            _postsAfterLogIn.clear();
            for (auto& send : waiting) send();
        }
    });
}

void HttpBackendClient::AccountDetails(const AccountDetailsRequest& request, ReplyHandler<AccountDetailsReply> onReply) {
    auto handle = [onReply](const HttpResponse& response) {
        AccountDetailsReply reply;
        const Json json = Fill(reply, response);
        reply.UserId = TextOf(json, "userId");
        if (onReply) onReply(reply);
    };
    if (request.Durable) SendDurable("GET", "/v1/account", "", handle);
    else Send("GET", "/v1/account", "", "", handle);
}

void HttpBackendClient::GetMyTeams(const GetMyTeamsRequest& request, ReplyHandler<GetMyTeamsReply> onReply) {
    auto handle = [onReply](const HttpResponse& response) {
        GetMyTeamsReply reply;
        const Json json = Fill(reply, response);
        if (auto teams = json.find("teams"); !reply.HasErrors && teams != json.end() && teams->is_array()) {
            for (const auto& team : *teams) {
                if (!team.is_object()) continue;
                reply.Teams.push_back({TextOf(team, "teamId"), TextOf(team, "teamName"), TextOf(team, "teamType")});
            }
        }
        if (onReply) onReply(reply);
    };
    if (request.Durable) SendDurable("GET", "/v1/teams", "", handle);
    else Send("GET", "/v1/teams", "", "", handle);
}

void HttpBackendClient::LogEvent(const LogEventRequest& request, ReplyHandler<LogEventReply> onReply) {
    auto handle = [onReply](const HttpResponse& response) {
        LogEventReply reply;
        const Json json = Fill(reply, response);
        // Script data is taken from error replies too, unlike the teams in GetMyTeams.
        if (auto script = json.find("scriptData"); script != json.end() && script->is_object()) {
            reply.ScriptData = *script;
        }
        if (onReply) onReply(reply);
    };
    const std::string body = ToJson(request).dump(-1, ' ', false, Json::error_handler_t::replace);
    if (request.Durable) SendDurable("POST", "/v1/event", body, handle);
    else Send("POST", "/v1/event", body, "", handle);
}

void HttpBackendClient::Post(const std::string& path, const std::string& body, const std::string& key,
                             std::function<void(const FeedbackReply&)> onDone) {
    // Holds its own copies, since it may run after Post has returned. It moves onDone out, so it
    // must run at most once.
    auto send = [this, path, body, key, onDone = std::move(onDone)]() mutable {
        Send("POST", path, body, key, [onDone = std::move(onDone)](const HttpResponse& response) {
            if (onDone) onDone(FeedbackReply{response.Status, response.Body, response.Error});
        });
    };
    // Sent now it would be refused for want of the session being made.
    if (_token.empty() && _logInsInFlight > 0) {
        _postsAfterLogIn.push_back(std::move(send));
        return;
    }
    send();
}

void HttpBackendClient::PostDurable(const std::string& path, const std::string& body, const std::string& key) {
    SendDurable("POST", path, body, [](const HttpResponse&) {}, key);
}

void HttpBackendClient::Connect() {
    _connected = true;
    // Ends a backoff wait that is still running, so the outbox need not sit it out.
    _retryAt = _now;
    Ping();
}

void HttpBackendClient::Disconnect() {
    // Cleared so that an answer still on its way cannot make the client available again through
    // Observe.
    _connected = false;
    SetAvailable(false);
}

Engine::Rx::Subscription HttpBackendClient::AddAvailabilityHandler(AvailabilityHandler handler) {
    const std::uint64_t id = _nextHandlerId++;
    _availabilityHandlers->emplace(id, std::move(handler));
    std::weak_ptr<std::map<std::uint64_t, AvailabilityHandler>> weak = _availabilityHandlers;
    return Engine::Rx::Subscription([weak, id] {
        if (auto handlers = weak.lock()) handlers->erase(id);
    });
}

void HttpBackendClient::Update(double nowSeconds) {
    // Set before delivery, because Backoff in a reply's handler counts from _now. Delivery comes
    // before the connection check, so replies still arrive after Disconnect.
    _now = nowSeconds;
    _http.DeliverCompleted();
    if (!_connected) return;
    if (!_available && !_pingInFlight && _now >= _retryAt) Ping();
    Pump();
}

void HttpBackendClient::Ping() {
    if (_pingInFlight) return;
    _pingInFlight = true;
    Send("GET", "/v1/ping", "", "", [this](const HttpResponse& response) {
        _pingInFlight = false;
        if (response.TransportFailed()) Backoff();
        else Pump();
    });
}

void HttpBackendClient::Pump() {
    // A call stopped here loses nothing, as Update calls again on a later frame.
    if (!_connected || !_available || _outboxInFlight || _waitingForAuth || _now < _retryAt) return;
    std::optional<OutboxEntry> entry;
    try {
        entry = _outbox.Front();
    } catch (const std::runtime_error& error) {
        // The entries stay in the file, which is checked when the app starts next.
        Engine::Log::Error(std::string("Outbox could not be read: ") + error.what());
        // Without the delay the read would fail and be logged again every frame.
        Backoff();
        return;
    }
    if (!entry) return;
    if (_token.empty()) {
        // Spares reading the outbox each frame until a successful log-in clears the flag.
        _waitingForAuth = true;
        return;
    }
    _outboxInFlight = true;
    const std::int64_t id = entry->Id;
    Send(entry->Method, entry->Path, entry->Body, entry->IdempotencyKey, [this, id](const HttpResponse& response) {
        _outboxInFlight = false;
        // The entry stays at the front and goes out again with the same idempotency key, ahead of
        // later ones.
        if (IsRetryable(response)) {
            Backoff();
            return;
        }
        if (response.Status == 401) {
            _token.clear();
            _waitingForAuth = true;
            return;
        }
        // Any other answer, even a refusal such as 400, removes the entry, so it cannot block
        // those behind it.
        _outbox.Remove(id);
        _retryDelay = _options.FirstRetrySeconds;
        auto handler = _durableHandlers.find(id);
        if (handler != _durableHandlers.end()) {
            // Moved out and erased first, since the handler may itself queue durable requests and
            // change the map.
            RawHandler onDone = std::move(handler->second);
            _durableHandlers.erase(handler);
            onDone(response);
        }
        Pump();
    });
}

// With the default options successive waits are 0.5, 1, 2, 4, 8, 16 and then 30 seconds. Pings and
// the outbox share _retryAt. A delivered entry or regained availability resets the delay.
void HttpBackendClient::Backoff() {
    _retryAt = _now + _retryDelay;
    _retryDelay = std::min(_retryDelay * 2, _options.MaxRetrySeconds);
}

void HttpBackendClient::Observe(const HttpResponse& response) {
    if (response.TransportFailed()) {
        SetAvailable(false);
    } else if (_connected) {
        SetAvailable(true);
    }
}

void HttpBackendClient::SetAvailable(bool available) {
    if (_available == available) return;
    _available = available;
    if (available) _retryDelay = _options.FirstRetrySeconds;
    // A handler may add or remove handlers: a removed one is not called, an added one waits for the next change.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, handler] : *_availabilityHandlers) ids.push_back(id);
    // A handler may destroy the client, so this is checked before each further use of a member.
    std::weak_ptr<char> alive = _alive;
    for (std::uint64_t id : ids) {
        if (alive.expired()) return;
        auto it = _availabilityHandlers->find(id);
        if (it == _availabilityHandlers->end()) continue;
        // Copied because the handler may remove its own registration while it runs.
        AvailabilityHandler handler = it->second;
        handler(available);
    }
}

}  // namespace Vell::Backend
