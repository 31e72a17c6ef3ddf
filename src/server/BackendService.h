#pragma once
// The backend's requests, independent of the HTTP library: a request in, a
// status and a JSON body out. Every reply body carries "@class" and, when it
// failed, "error": {"code": CODE, "message": TEXT}.
//
// Routes: POST /v1/register, POST /v1/authenticate ({"userName", "password"}),
// GET /v1/account, GET /v1/teams, POST /v1/event (a LogEventRequest), GET
// /v1/ping; the feedback routes of FeedbackService.h. All but register, authenticate and ping need "Authorization:
// Bearer TOKEN". An event with an "Idempotency-Key" is applied once per
// account and key; a repeat is answered with the stored reply.
//
// Thread-safety: Handle may be called from many threads at once, and many
// processes may serve one PostgreSQL database: the service keeps no state of
// its own beyond its options.
#include <cstdint>
#include <functional>
#include <string>

#include "backend/BackendTypes.h"
#include "server/SqlDatabase.h"

namespace Vell::Server {

struct ServiceRequest {
    std::string Method;
    std::string Path;
    std::string Body;
    std::string Authorization;   // the "Authorization" header
    std::string IdempotencyKey;  // the "Idempotency-Key" header
    std::string ContentType;     // the "Content-Type" header
    std::string RemoteAddress;
};

struct ServiceResponse {
    int Status = 200;
    std::string Body;
};

struct ServiceOptions {
    std::function<std::int64_t()> Now;  // seconds; the system clock when empty
    std::int64_t SessionSeconds = 30 * 24 * 3600;
    int AccountFailureLimit = 5;   // failed log-ins per account name in the window
    int AddressFailureLimit = 30;  // failed log-ins per client address in the window
    std::int64_t FailureWindowSeconds = 15 * 60;
    std::size_t MaxBodyBytes = 16 * 1024;
    std::function<void(const std::string&)> Log;  // error lines; stderr when empty
};

inline constexpr std::size_t MinPasswordLength = 8;
inline constexpr std::size_t MaxPasswordLength = 256;

class BackendService {
public:
    BackendService(ISqlDatabase& db, ServiceOptions options = {});

    ServiceResponse Handle(const ServiceRequest& request);

    // Administration (the command line). Each throws std::runtime_error with
    // a message fit for the user when it cannot be done.
    std::string AddUser(const std::string& name, const std::string& password);  // returns the user id
    void MakeAdmin(const std::string& name);
    void JoinTeam(const std::string& name, const std::string& teamType);
    Backend::Json ProgressOf(const std::string& name);
    Backend::Json Leaderboard();

private:
    struct Caller;
    std::int64_t Now() const;
    ServiceResponse Register(const ServiceRequest& request);
    ServiceResponse Authenticate(const ServiceRequest& request);
    ServiceResponse AccountDetails(const ServiceRequest& request);
    ServiceResponse MyTeams(const ServiceRequest& request);
    ServiceResponse Event(const ServiceRequest& request);
    Caller RequireCaller(const ServiceRequest& request);
    std::string NewSession(const std::string& accountId);

    ISqlDatabase& _db;
    ServiceOptions _options;
};

}  // namespace Vell::Server
