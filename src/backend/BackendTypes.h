#pragma once
// Requests and replies of the game backend.
//
// Every reply carries an error flag (HasErrors) and its JSON text
// (JSONString), which callers log on error; log-event replies may carry
// script data (a JSON object). These types are shared by the client and the
// server, so they depend on nothing of the engine.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Vell::Backend {

using Json = nlohmann::ordered_json;

// The codes of the custom log events.
namespace EventKeys {
inline constexpr const char* ProgressUpdate = "PROGRESS_UPDATE";
inline constexpr const char* ProgressQuery = "PROGRESS_QUERY";
inline constexpr const char* LeaderboardUpdate = "LEADERBOARD_UPDATE";
inline constexpr const char* UpdateAppState = "UPDATE_APP_STATE";
inline constexpr const char* ChallengePass = "CHALLENGE_PASS";
inline constexpr const char* ChallengeFail = "CHALLENGE_FAIL";
inline constexpr const char* DeletePlayer = "DELETE_PLAYER";
inline constexpr const char* UnlockPlayer = "UNLOCK_PLAYER";
inline constexpr const char* ResetLeaderboard = "RESET_LEADERBOARD";
inline constexpr const char* ResetProgress = "RESET_PROGRESS";
inline constexpr const char* UserLogout = "USER_LOGOUT";
}  // namespace EventKeys

inline constexpr const char* CourseCompletedLeaderboard = "COURSE_COMPLETED";

struct BackendReply {
    bool HasErrors = false;
    std::string JSONString;  // the reply as JSON text (logged on error)
};

struct AuthenticationRequest {
    std::string UserName;
    std::string Password;  // never logged or written into JSONString
    bool Durable = false;
};
struct AuthenticationReply : BackendReply {
    std::string UserId;
};

struct AccountDetailsRequest {
    bool Durable = false;
};
struct AccountDetailsReply : BackendReply {
    std::string UserId;
};

struct Team {
    std::string TeamId;
    std::string TeamName;
    std::string TeamType;
    friend bool operator==(const Team&, const Team&) = default;
};
struct GetMyTeamsRequest {
    bool Durable = false;
};
struct GetMyTeamsReply : BackendReply {
    std::vector<Team> Teams;
};

// A custom log event: an event key and named attributes, each a string or a
// 64-bit integer, kept in the order they were set (setting a name again
// replaces its value in place).
struct LogEventRequest {
    using Attribute = std::variant<std::string, std::int64_t>;

    std::string EventKey;
    std::vector<std::pair<std::string, Attribute>> Attributes;
    bool Durable = false;  // queued and resent by the client until delivered

    LogEventRequest() = default;
    explicit LogEventRequest(std::string eventKey, bool durable = false)
        : EventKey(std::move(eventKey)), Durable(durable) {}

    LogEventRequest& SetEventAttribute(std::string name, std::string value);
    LogEventRequest& SetEventAttribute(std::string name, const char* value);
    LogEventRequest& SetEventAttribute(std::string name, std::int64_t value);
    LogEventRequest& SetEventAttribute(std::string name, int value) {
        return SetEventAttribute(std::move(name), static_cast<std::int64_t>(value));
    }
    LogEventRequest& SetDurable(bool durable = true) {
        Durable = durable;
        return *this;
    }

    const Attribute* Find(std::string_view name) const;
    std::optional<std::string> GetString(std::string_view name) const;
    std::optional<std::int64_t> GetInt(std::string_view name) const;
};

struct LogEventReply : BackendReply {
    Json ScriptData = Json::object();  // empty object when the reply has none
};

// Wire form: {"@class": ".LogEventRequest", "eventKey": KEY, NAME: VALUE, ...}.
Json ToJson(const LogEventRequest& request);
// Reads the wire form; nullopt when it is not a log event request or an
// attribute is neither a string nor an integer.
std::optional<LogEventRequest> LogEventRequestFromJson(const Json& json);

// The reply's JSON text with the error flag and script data:
// {"@class": ".LogEventResponse", "scriptData": {...}} or with "error": {...}.
std::string MakeLogEventReplyText(const LogEventReply& reply, const Json& error = Json());

}  // namespace Vell::Backend
