/*
 * Serves the account, session, team and event requests of the backend over a SQL database. Handle
 * checks the body size, picks a handler by path and method, and turns thrown RequestErrors into
 * JSON replies, so handlers simply throw to refuse. Register and Authenticate end by opening a
 * session through NewSession; AccountDetails, MyTeams and Event begin by resolving its token
 * through RequireCaller. Time comes from Now, so session expiry and the log-in failure window
 * share one clock.
 */
#include "server/BackendService.h"

#include <chrono>
#include <iostream>

#include "server/FeedbackService.h"
#include "server/Security.h"
#include "server/ServiceErrors.h"

namespace Vell::Server {

using Backend::Json;

// Adds nothing to CallerInfo, so the lambda in Handle can return RequireCaller's result as a plain
// CallerInfo.
struct BackendService::Caller : CallerInfo {};

namespace {

ServiceResponse Reply(int status, const Json& body) {
    // The replace handler puts a substitute character in place of invalid UTF-8; the default
    // handler would throw while the reply is being built.
    return {status, body.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

ServiceResponse ErrorReply(const std::string& cls, const RequestError& error) {
    Json body = Json::object();
    body["@class"] = cls;
    body["error"] = ErrorObject(error.Code, error.what());
    return Reply(error.Status, body);
}

Json ParseBody(const std::string& body) {
    // With exceptions turned off the parser returns a discarded value for bad input, which becomes
    // a 400 here instead of an internal error. Arrays and bare values parse but are refused next.
    Json json = Json::parse(body, nullptr, false);
    if (json.is_discarded()) throw RequestError(400, "MALFORMED_JSON", "the request body is not valid JSON");
    if (!json.is_object()) throw RequestError(400, "INVALID_REQUEST", "the request body must be a JSON object");
    return json;
}

// A missing field and one of another type, such as {"userName": 5}, get the same 400.
std::string RequireField(const Json& body, const char* name) {
    auto it = body.find(name);
    if (it == body.end() || !it->is_string()) {
        throw RequestError(400, "INVALID_REQUEST", std::string("\"") + name + "\" must be a string");
    }
    return it->get<std::string>();
}

// Shared by Register and Authenticate and run before any hashing or query, so the upper length
// limit bounds the work one password can cause. The minimum length is left to Register, as it
// concerns new passwords only.
void CheckCredentialsShape(const std::string& name, const std::string& password) {
    if (!IsValidUserName(name)) {
        throw RequestError(400, "INVALID_USERNAME", "a user name is 1-64 letters, digits or \"_.@-\"");
    }
    if (password.empty() || password.size() > MaxPasswordLength) {
        throw RequestError(400, "INVALID_PASSWORD", "a password is 1-256 bytes");
    }
}

}  // namespace

BackendService::BackendService(ISqlDatabase& db, ServiceOptions options) : _db(db), _options(std::move(options)) {
    // Fills in a default so that Handle can call Log without testing it.
    if (!_options.Log) _options.Log = [](const std::string& line) { std::cerr << line << '\n'; };
}

// Whole seconds since the epoch. A replacement clock in the options has to use seconds too,
// because SessionSeconds and FailureWindowSeconds are added to and subtracted from the result.
std::int64_t BackendService::Now() const {
    if (_options.Now) return _options.Now();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

ServiceResponse BackendService::Handle(const ServiceRequest& request) {
    // Each route sets this just before calling its handler, so an error thrown inside carries the
    // "@class" of the reply the client is waiting for. Errors raised before a route is chosen, and
    // those from feedback, keep the general class.
    std::string cls = ".ErrorResponse";
    try {
        const bool feedback = IsFeedbackPath(request.Path);
        // Checked before any parsing; feedback paths have a limit of their own.
        if (request.Body.size() > (feedback ? MaxReportBodyBytes : _options.MaxBodyBytes)) {
            throw RequestError(413, "BODY_TOO_LARGE", "the request body is larger than the service accepts");
        }
        const bool post = request.Method == "POST";
        const bool get = request.Method == "GET";
        if (feedback) {
            // Feedback gets the caller check as a function, so HandleFeedback decides when to run
            // it. Exceptions from it still reach the catch blocks below.
            return HandleFeedback(request, {_db, [this](const ServiceRequest& r) -> CallerInfo { return RequireCaller(r); }, Now()});
        }
        if (request.Path == "/v1/ping" && get) return Reply(200, Json{{"@class", ".PingResponse"}});
        if (request.Path == "/v1/register" && post) {
            cls = ".RegistrationResponse";
            return Register(request);
        }
        if (request.Path == "/v1/authenticate" && post) {
            cls = ".AuthenticationResponse";
            return Authenticate(request);
        }
        if (request.Path == "/v1/account" && get) {
            cls = ".AccountDetailsResponse";
            return AccountDetails(request);
        }
        if (request.Path == "/v1/teams" && get) {
            cls = ".GetMyTeamsResponse";
            return MyTeams(request);
        }
        if (request.Path == "/v1/event" && post) {
            cls = ".LogEventResponse";
            return Event(request);
        }
        // A known path with the wrong method also lands here and gets 404.
        throw RequestError(404, "UNKNOWN_REQUEST", "no request has this method and path");
    } catch (const RequestError& error) {
        // Event errors use the log event reply format with HasErrors set, the same shape Event
        // builds for a refused event.
        if (cls == ".LogEventResponse") {
            Backend::LogEventReply reply;
            reply.HasErrors = true;
            return {error.Status, Backend::MakeLogEventReplyText(reply, ErrorObject(error.Code, error.what()))};
        }
        return ErrorReply(cls, error);
    } catch (const std::exception& error) {
        // The details go to the log only; the client sees a general 500.
        _options.Log(std::string("vell-server: request ") + request.Path + " failed: " + error.what());
        return ErrorReply(cls, RequestError(500, "INTERNAL", "the service could not complete the request"));
    }
}

// Only the hash of the token is stored, so the returned string is the one copy of the token
// itself. The account's expired sessions are cleared in the same transaction, while its unexpired
// ones stay valid, so several log-ins can exist side by side.
std::string BackendService::NewSession(const std::string& accountId) {
    const std::string token = Security::NewToken();
    const std::int64_t now = Now();
    InTransaction(_db, [&](ISqlConnection& conn) {
        conn.Query("DELETE FROM sessions WHERE account_id = ? AND expires_at <= ?", {accountId, now});
        conn.Query("INSERT INTO sessions (token_hash, account_id, expires_at) VALUES (?, ?, ?)",
                   {Security::TokenHash(token), accountId, now + _options.SessionSeconds});
    });
    return token;
}

ServiceResponse BackendService::Register(const ServiceRequest& request) {
    const Json body = ParseBody(request.Body);
    const std::string name = RequireField(body, "userName");
    const std::string password = RequireField(body, "password");
    CheckCredentialsShape(name, password);
    if (password.size() < MinPasswordLength) {
        throw RequestError(400, "INVALID_PASSWORD", "a new password has at least 8 bytes");
    }
    std::string id;
    try {
        id = AddUser(name, password);
    } catch (const SqlError& error) {
        // No lookup comes before the insert: a unique violation is what reveals a taken name, so
        // two simultaneous registrations are settled by the database. Other SQL errors are passed
        // on.
        if (!error.UniqueViolation) throw;
        throw RequestError(409, "USERNAME_TAKEN", "this user name is taken");
    }
    Json reply = Json::object();
    reply["@class"] = ".RegistrationResponse";
    reply["authToken"] = NewSession(id);
    reply["displayName"] = name;
    reply["newPlayer"] = true;
    reply["userId"] = id;
    return Reply(200, reply);
}

// Works in three stages: count recent failures and read the hash, verify the password, then record
// the failure or open a session. The limits are tested first, so even the right password is
// refused while a limit is reached. Such refusals are not recorded and do not prolong the block.
ServiceResponse BackendService::Authenticate(const ServiceRequest& request) {
    const Json body = ParseBody(request.Body);
    const std::string name = RequireField(body, "userName");
    const std::string password = RequireField(body, "password");
    CheckCredentialsShape(name, password);
    const std::int64_t now = Now();
    // With now at 10000 and a window of 900 seconds this is 9100; a failure at 9100 no longer
    // counts, and the cleanup below deletes it.
    const std::int64_t since = now - _options.FailureWindowSeconds;
    const std::string accountScope = "account:" + name;
    const std::string addressScope = "address:" + request.RemoteAddress;

    std::string id, hash;
    bool limited = false;
    _db.Run([&](ISqlConnection& conn) {
        const auto perAccount =
            conn.Query("SELECT COUNT(*) FROM login_failures WHERE scope = ? AND at > ?", {accountScope, since});
        const auto perAddress =
            conn.Query("SELECT COUNT(*) FROM login_failures WHERE scope = ? AND at > ?", {addressScope, since});
        // With an account limit of 5, five failures inside the window are enough to refuse the
        // sixth attempt. Either scope can trigger the refusal.
        limited = perAccount[0].Int(0) >= _options.AccountFailureLimit ||
                  perAddress[0].Int(0) >= _options.AddressFailureLimit;
        if (limited) return;
        auto rows = conn.Query("SELECT id, password_hash FROM accounts WHERE name = ?", {name});
        if (!rows.empty()) {
            id = rows[0].Text(0);
            hash = rows[0].Text(1);
        }
    });
    if (limited) throw RequestError(429, "TOO_MANY_ATTEMPTS", "too many failed log-ins; try again later");

    // Verified outside the database lock: Argon2id takes tens of milliseconds.
    bool ok = false;
    // An unknown name still goes through a verification and then gets the same 401 as a wrong
    // password, so the reply does not tell which was wrong.
    if (id.empty()) {
        Security::VerifyAgainstDummy(password);
    } else {
        ok = Security::VerifyPassword(hash, password);
    }
    if (!ok) {
        // The failure is written in its own transaction before the throw, so raising the error
        // cannot undo it. One row goes to each scope, and outdated rows are removed for every
        // scope.
        InTransaction(_db, [&](ISqlConnection& conn) {
            conn.Query("DELETE FROM login_failures WHERE at <= ?", {since});
            conn.Query("INSERT INTO login_failures (scope, at) VALUES (?, ?)", {accountScope, now});
            conn.Query("INSERT INTO login_failures (scope, at) VALUES (?, ?)", {addressScope, now});
        });
        throw RequestError(401, "UNRECOGNISED", "the user name or password is wrong");
    }
    // Success clears the account's failures only. Those of the address run out with the window, so
    // logging in to one account does not reset the count for attempts on others.
    _db.Run([&](ISqlConnection& conn) { conn.Query("DELETE FROM login_failures WHERE scope = ?", {accountScope}); });
    Json reply = Json::object();
    reply["@class"] = ".AuthenticationResponse";
    reply["authToken"] = NewSession(id);
    reply["displayName"] = name;
    reply["userId"] = id;
    return Reply(200, reply);
}

// Turns the Authorization header into an account by hashing the token and looking up the hash, the
// same form NewSession stores. Throws 401 instead of returning an empty caller, so handlers need
// no check of their own.
BackendService::Caller BackendService::RequireCaller(const ServiceRequest& request) {
    constexpr std::string_view prefix = "Bearer ";
    // rfind with position 0 tests only the start of the header. The prefix is matched exactly,
    // including case, and a header with nothing after it is refused.
    if (request.Authorization.rfind(prefix, 0) != 0 || request.Authorization.size() == prefix.size()) {
        throw RequestError(401, "NOT_AUTHENTICATED", "log in first");
    }
    Caller caller;
    caller.TokenHash = Security::TokenHash(std::string_view(request.Authorization).substr(prefix.size()));
    std::int64_t expires = 0;
    _db.Run([&](ISqlConnection& conn) {
        auto rows = conn.Query(
            "SELECT a.id, a.name, a.is_admin, s.expires_at FROM sessions s JOIN accounts a ON a.id = s.account_id"
            " WHERE s.token_hash = ?",
            {caller.TokenHash});
        // Leaves AccountId empty, which the check after the query turns into a 401.
        if (rows.empty()) return;
        caller.AccountId = rows[0].Text(0);
        caller.Name = rows[0].Text(1);
        caller.IsAdmin = rows[0].Int(2) != 0;
        expires = rows[0].Int(3);
    });
    if (caller.AccountId.empty()) throw RequestError(401, "NOT_AUTHENTICATED", "log in first");
    // A session ends at the very second stored, matching the <= in NewSession's cleanup. The
    // expired row is deleted, so the same token gets NOT_AUTHENTICATED next time.
    if (expires <= Now()) {
        _db.Run([&](ISqlConnection& conn) { conn.Query("DELETE FROM sessions WHERE token_hash = ?", {caller.TokenHash}); });
        throw RequestError(401, "SESSION_EXPIRED", "the session has expired; log in again");
    }
    return caller;
}

// Needs no query of its own, since RequireCaller has already read the name and id.
ServiceResponse BackendService::AccountDetails(const ServiceRequest& request) {
    const Caller caller = RequireCaller(request);
    Json reply = Json::object();
    reply["@class"] = ".AccountDetailsResponse";
    reply["displayName"] = caller.Name;
    reply["userId"] = caller.AccountId;
    return Reply(200, reply);
}

ServiceResponse BackendService::MyTeams(const ServiceRequest& request) {
    const Caller caller = RequireCaller(request);
    Json teams = Json::array();
    _db.Run([&](ISqlConnection& conn) {
        // The id as second sort key keeps teams with equal names in a fixed order. An account
        // without teams gets an empty array.
        auto rows = conn.Query("SELECT t.id, t.name, t.team_type FROM teams t JOIN team_members m ON m.team_id = t.id"
                               " WHERE m.account_id = ? ORDER BY t.name, t.id",
                               {caller.AccountId});
        for (const auto& row : rows) {
            teams.push_back(Json{{"teamId", row.Text(0)}, {"teamName", row.Text(1)}, {"teamType", row.Text(2)}});
        }
    });
    Json reply = Json::object();
    reply["@class"] = ".GetMyTeamsResponse";
    reply["teams"] = std::move(teams);
    return Reply(200, reply);
}

// Applies a game event at most once per idempotency key. The caller, key and body are checked
// before the transaction, so those refusals are never stored under a key. Without a key the event
// is applied on each request.
ServiceResponse BackendService::Event(const ServiceRequest& request) {
    const Caller caller = RequireCaller(request);
    if (!request.IdempotencyKey.empty() && !IsValidIdempotencyKey(request.IdempotencyKey)) {
        throw RequestError(400, "INVALID_IDEMPOTENCY_KEY", "an idempotency key is 8-64 letters, digits or \"-\"");
    }
    const Json body = ParseBody(request.Body);
    auto event = Backend::LogEventRequestFromJson(body);
    if (!event) {
        throw RequestError(400, "INVALID_REQUEST",
                           "a log event is {\"@class\": \".LogEventRequest\", \"eventKey\": CODE, NAME: string or integer}");
    }
    // Taken once outside the transaction, so a retried run uses the same time for the event and
    // the key.
    const std::int64_t now = Now();
    ServiceResponse response;
    InTransaction(_db, [&](ISqlConnection& conn) {
        if (!request.IdempotencyKey.empty()) {
            auto rows = conn.Query("SELECT status, reply FROM idempotency WHERE account_id = ? AND idem_key = ?",
                                   {caller.AccountId, request.IdempotencyKey});
            // A repeat gets the stored status and text, and returns before ApplyEvent can run
            // again.
            if (!rows.empty()) {
                response = {static_cast<int>(rows[0].Int(0)), rows[0].Text(1)};
                return;
            }
        }
        // The key is claimed first: a concurrent request with the same key
        // (another process) fails on the unique key and is retried, then
        // finds the stored reply. A deleted player takes its keys along.
        if (!request.IdempotencyKey.empty()) {
            // Status 0 and the empty reply are placeholders that the update below overwrites in
            // this same transaction.
            conn.Query("INSERT INTO idempotency (account_id, idem_key, status, reply, created_at) VALUES (?, ?, 0, '', ?)",
                       {caller.AccountId, request.IdempotencyKey, now});
        }
        Backend::LogEventReply reply;
        try {
            reply.ScriptData = ApplyEvent(conn, caller, *event, now);
            response = {200, Backend::MakeLogEventReplyText(reply)};
        } catch (const RequestError& error) {
            reply.HasErrors = true;
            response = {error.Status, Backend::MakeLogEventReplyText(reply, ErrorObject(error.Code, error.what()))};
        }
        if (!request.IdempotencyKey.empty()) {
            conn.Query("UPDATE idempotency SET status = ?, reply = ? WHERE account_id = ? AND idem_key = ?",
                       {std::int64_t{response.Status}, response.Body, caller.AccountId, request.IdempotencyKey});
        }
    });
    return response;
}

}  // namespace Vell::Server
