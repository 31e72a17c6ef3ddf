#pragma once
// Internal to the service: the error a request handler throws to answer
// with, the authenticated caller, and the checks on names and paths.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "backend/BackendTypes.h"
#include "server/SqlDatabase.h"

namespace Vell::Server {

struct RequestError : std::runtime_error {
    RequestError(int status, std::string code, const std::string& message)
        : std::runtime_error(message), Status(status), Code(std::move(code)) {}
    int Status;
    std::string Code;
};

struct CallerInfo {
    std::string AccountId;
    std::string Name;
    std::string TokenHash;
    bool IsAdmin = false;
};

// User names: 1-64 of letters, digits and "_.@-". Paths, team types and
// challenge ids: 1-64 of letters, digits and "_" (team types may hold "-" too).
bool IsValidUserName(std::string_view name);
bool IsValidKey(std::string_view key);
bool IsValidIdempotencyKey(std::string_view key);

Backend::Json ErrorObject(const std::string& code, const std::string& message);

// Applies one log event for the caller inside the open transaction and
// returns its script data; throws RequestError before writing anything when
// the event is not acceptable.
Backend::Json ApplyEvent(ISqlConnection& conn, const CallerInfo& caller, const Backend::LogEventRequest& event,
                         std::int64_t now);

}  // namespace Vell::Server
