// The custom log events, one function per code.
#include <map>

#include "server/Security.h"
#include "server/ServiceErrors.h"

namespace Vell::Server {
namespace {

using Backend::Json;
using Backend::LogEventRequest;
namespace Keys = Backend::EventKeys;

// Keeps two failures apart: an absent attribute gives MISSING_ATTRIBUTE, while one that Find sees
// but GetString cannot read gives INVALID_ATTRIBUTE. There is no check for empty text here, so a
// caller that needs some must test for it.
std::string RequireString(const LogEventRequest& event, const char* name) {
    if (!event.Find(name)) throw RequestError(400, "MISSING_ATTRIBUTE", std::string("\"") + name + "\" is required");
    auto value = event.GetString(name);
    if (!value) throw RequestError(400, "INVALID_ATTRIBUTE", std::string("\"") + name + "\" must be a string");
    return *value;
}

// An absent attribute and an empty string come back the same, and callers treat both as not given.
// A value of the wrong type is still rejected, through RequireString.
std::string OptionalString(const LogEventRequest& event, const char* name) {
    return event.Find(name) ? RequireString(event, name) : std::string();
}

// Uses the same pair of error codes as RequireString. The range is not checked here; a handler
// with a limit applies it itself, as ChallengeResult does for TIME_TAKEN.
std::int64_t RequireInt(const LogEventRequest& event, const char* name) {
    if (!event.Find(name)) throw RequestError(400, "MISSING_ATTRIBUTE", std::string("\"") + name + "\" is required");
    auto value = event.GetInt(name);
    if (!value) throw RequestError(400, "INVALID_ATTRIBUTE", std::string("\"") + name + "\" must be an integer");
    return *value;
}

// For attributes that become part of a stored row's identity or label. An empty value fails
// IsValidKey, so a returned key has 1 to 64 characters.
std::string RequireKey(const LogEventRequest& event, const char* name) {
    std::string value = RequireString(event, name);
    if (!IsValidKey(value)) {
        throw RequestError(400, "INVALID_ATTRIBUTE",
                           std::string("\"") + name + "\" must be 1-64 letters, digits or underscores");
    }
    return value;
}

// The account a PLAYER_ID names: the caller's own when empty; another one
// only for an administrator.
CallerInfo TargetPlayer(ISqlConnection& conn, const CallerInfo& caller, const std::string& playerId) {
    // Learners may send their own id, so the 403 below is reached only for a different one. The
    // caller is returned whole, with IsAdmin and TokenHash.
    if (playerId.empty() || playerId == caller.AccountId) return caller;
    if (!caller.IsAdmin) throw RequestError(403, "FORBIDDEN", "only an administrator may act on another player");
    auto rows = conn.Query("SELECT id, name FROM accounts WHERE id = ?", {playerId});
    if (rows.empty()) throw RequestError(404, "UNKNOWN_PLAYER", "no player has this id");
    // Only AccountId and Name are filled in for another player. Handlers must keep taking rights
    // and the session's TokenHash from caller, not from this result.
    CallerInfo target;
    target.AccountId = rows[0].Text(0);
    target.Name = rows[0].Text(1);
    return target;
}

// The unnamed last parameter is the time, which this handler does not need but must accept to fit
// the Handler type.
Json ProgressUpdate(ISqlConnection& conn, const CallerInfo& caller, const LogEventRequest& event, std::int64_t) {
    const std::string path = RequireKey(event, "PATH");
    const std::int64_t value = RequireInt(event, "VAL");
    // One value is kept per account and path, and the latest write wins: VAL 5 followed by VAL 3
    // leaves 3.
    conn.Query("INSERT INTO progress (account_id, path, val) VALUES (?, ?, ?)"
               " ON CONFLICT (account_id, path) DO UPDATE SET val = excluded.val",
               {caller.AccountId, path, value});
    return Json::object();
}

Json ProgressQuery(ISqlConnection& conn, const CallerInfo& caller, const LogEventRequest& event, std::int64_t) {
    const std::string path = OptionalString(event, "PATH");
    // RequireKey cannot be used here because an empty PATH is valid and means every path of the
    // player.
    if (!path.empty() && !IsValidKey(path)) {
        throw RequestError(400, "INVALID_ATTRIBUTE", "\"PATH\" must be 1-64 letters, digits or underscores");
    }
    const CallerInfo target = TargetPlayer(conn, caller, OptionalString(event, "PLAYER_ID"));
    Json entry = Json::object();
    entry["displayName"] = target.Name;
    auto rows = path.empty()
                    ? conn.Query("SELECT path, val FROM progress WHERE account_id = ? ORDER BY path", {target.AccountId})
                    : conn.Query("SELECT path, val FROM progress WHERE account_id = ? AND path = ?",
                                 {target.AccountId, path});
    // Each path becomes a member next to displayName, for example {"displayName": "ann",
    // "level_1": 3}. A path with no stored row is left out, so the entry may hold the name alone.
    for (const auto& row : rows) entry[row.Text(0)] = row.Int(1);
    // The reply is a list under "data" even though it has exactly one entry.
    Json data = Json::array();
    data.push_back(std::move(entry));
    Json script = Json::object();
    script["data"] = std::move(data);
    return script;
}

Json LeaderboardUpdate(ISqlConnection& conn, const CallerInfo& caller, const LogEventRequest& event, std::int64_t now) {
    const std::int64_t scorer = RequireInt(event, "SCORER");
    const std::string team = RequireString(event, "TEAM_TYPE");
    // The team type has to match the same character set and length as a user name, which also
    // rules out an empty one.
    if (!IsValidUserName(team)) {
        throw RequestError(400, "INVALID_ATTRIBUTE", "\"TEAM_TYPE\" must be 1-64 letters, digits or \"_.@-\"");
    }
    // An account has one entry per board. A later SCORER replaces the earlier one even when it is
    // lower, together with the team and the time.
    conn.Query("INSERT INTO leaderboard (board, account_id, scorer, team_type, updated_at) VALUES (?, ?, ?, ?, ?)"
               " ON CONFLICT (board, account_id) DO UPDATE SET scorer = excluded.scorer,"
               " team_type = excluded.team_type, updated_at = excluded.updated_at",
               {std::string(Backend::CourseCompletedLeaderboard), caller.AccountId, scorer, team, now});
    return Json::object();
}

Json UpdateAppState(ISqlConnection& conn, const CallerInfo& caller, const LogEventRequest& event, std::int64_t now) {
    const std::int64_t highest = RequireInt(event, "HIGHEST_CHALL_COMP");
    const std::int64_t assets = RequireInt(event, "NUM_ASSETS_ON_DISK");
    const std::int64_t level = RequireInt(event, "TOEIC_LEVEL");
    // One row per account, overwritten as a whole. All three numbers are required above, so an
    // update cannot mix new values with old ones.
    conn.Query("INSERT INTO app_state (account_id, highest_challenge, assets_on_disk, toeic_level, updated_at)"
               " VALUES (?, ?, ?, ?, ?) ON CONFLICT (account_id) DO UPDATE SET"
               " highest_challenge = excluded.highest_challenge, assets_on_disk = excluded.assets_on_disk,"
               " toeic_level = excluded.toeic_level, updated_at = excluded.updated_at",
               {caller.AccountId, highest, assets, level, now});
    return Json::object();
}

Json ChallengeResult(ISqlConnection& conn, const CallerInfo& caller, const LogEventRequest& event, std::int64_t now) {
    const std::string challenge = RequireKey(event, "CHALLENGE_ID");
    const std::int64_t score = RequireInt(event, "SPEECH_SCORE");
    const std::int64_t taken = RequireInt(event, "TIME_TAKEN");
    if (taken < 0) throw RequestError(400, "INVALID_ATTRIBUTE", "\"TIME_TAKEN\" must not be negative");
    // Handlers() registers this function for exactly two codes, so any key other than
    // ChallengePass is ChallengeFail here.
    const std::int64_t passed = event.EventKey == Keys::ChallengePass ? 1 : 0;
    // Every attempt gets a row of its own under a new id. Unlike the progress and leaderboard
    // handlers, nothing is overwritten.
    conn.Query("INSERT INTO challenge_results (id, account_id, challenge_id, passed, speech_score, time_taken, at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?)",
               {Security::NewId(), caller.AccountId, challenge, passed, score, taken, now});
    return Json::object();
}

Json DeletePlayer(ISqlConnection& conn, const CallerInfo& caller, const LogEventRequest& event, std::int64_t) {
    const CallerInfo target = TargetPlayer(conn, caller, OptionalString(event, "PLAYER_ID"));
    // Failed log-ins are filed under the account's name, not its id, so they are removed by a
    // separate statement that needs the name resolved above.
    conn.Query("DELETE FROM login_failures WHERE scope = ?", {"account:" + target.Name});
    conn.Query("DELETE FROM accounts WHERE id = ?", {target.AccountId});
    return Json{{"deleted", target.AccountId}};
}

Json UnlockPlayer(ISqlConnection& conn, const CallerInfo& caller, const LogEventRequest& event, std::int64_t) {
    const CallerInfo target = TargetPlayer(conn, caller, OptionalString(event, "PLAYER_ID"));
    // Removes the failures counted against this account name only; rows with another scope stay as
    // they are.
    conn.Query("DELETE FROM login_failures WHERE scope = ?", {"account:" + target.Name});
    return Json{{"unlocked", target.AccountId}};
}

Json ResetLeaderboard(ISqlConnection& conn, const CallerInfo& caller, const LogEventRequest& event, std::int64_t) {
    const std::string board = RequireString(event, "LDRBOARD_SHORTCODE");
    // Only one board is known, so any other short code is answered with 404 before anything is
    // deleted.
    if (board != Backend::CourseCompletedLeaderboard) {
        throw RequestError(404, "UNKNOWN_LEADERBOARD", "no leaderboard has this short code");
    }
    // A learner removes only their own entry; an administrator clears the board.
    if (caller.IsAdmin) {
        conn.Query("DELETE FROM leaderboard WHERE board = ?", {board});
    } else {
        conn.Query("DELETE FROM leaderboard WHERE board = ? AND account_id = ?", {board, caller.AccountId});
    }
    return Json::object();
}

Json ResetProgress(ISqlConnection& conn, const CallerInfo& caller, const LogEventRequest&, std::int64_t) {
    conn.Query("DELETE FROM progress WHERE account_id = ?", {caller.AccountId});
    return Json::object();
}

Json UserLogout(ISqlConnection& conn, const CallerInfo& caller, const LogEventRequest&, std::int64_t) {
    // Ends just the session that sent the request, found by its token hash. The account's other
    // sessions keep working.
    conn.Query("DELETE FROM sessions WHERE token_hash = ?", {caller.TokenHash});
    return Json::object();
}

using Handler = Json (*)(ISqlConnection&, const CallerInfo&, const LogEventRequest&, std::int64_t);

// Maps an event code to its handler. The map is a function-local static, built once on first use,
// which C++ makes thread-safe; after that it is only read. A new event needs a function of the
// Handler type and an entry here.
const std::map<std::string, Handler, std::less<>>& Handlers() {
    static const std::map<std::string, Handler, std::less<>> handlers = {
        {Keys::ProgressUpdate, &ProgressUpdate},   {Keys::ProgressQuery, &ProgressQuery},
        {Keys::LeaderboardUpdate, &LeaderboardUpdate}, {Keys::UpdateAppState, &UpdateAppState},
        {Keys::ChallengePass, &ChallengeResult},   {Keys::ChallengeFail, &ChallengeResult},
        {Keys::DeletePlayer, &DeletePlayer},       {Keys::UnlockPlayer, &UnlockPlayer},
        {Keys::ResetLeaderboard, &ResetLeaderboard}, {Keys::ResetProgress, &ResetProgress},
        {Keys::UserLogout, &UserLogout},
    };
    return handlers;
}

// Takes a plain function pointer, so the lambdas passed in must not capture anything. Empty text
// is refused, which gives each of the validators below a minimum length of one.
bool AllOf(std::string_view text, std::size_t max, bool (*allowed)(char)) {
    if (text.empty() || text.size() > max) return false;
    for (char c : text) {
        if (!allowed(c)) return false;
    }
    return true;
}
// Compares ASCII ranges directly, so the answer does not depend on the locale and bytes of
// non-ASCII letters are refused.
bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

bool IsValidUserName(std::string_view name) {
    return AllOf(name, 64, [](char c) { return IsAlnum(c) || c == '_' || c == '.' || c == '@' || c == '-'; });
}
bool IsValidKey(std::string_view key) {
    return AllOf(key, 64, [](char c) { return IsAlnum(c) || c == '_'; });
}
bool IsValidIdempotencyKey(std::string_view key) {
    // The lower limit is added here because AllOf only demands one character: 7 characters fail,
    // while 8 and 64 pass.
    return key.size() >= 8 && AllOf(key, 64, [](char c) { return IsAlnum(c) || c == '-'; });
}

Json ErrorObject(const std::string& code, const std::string& message) {
    Json error = Json::object();
    error["code"] = code;
    error["message"] = message;
    return error;
}

// Runs the handler on the connection it is given and neither opens nor commits a transaction, so
// that stays with the caller. Handler errors pass through unchanged.
Json ApplyEvent(ISqlConnection& conn, const CallerInfo& caller, const LogEventRequest& event, std::int64_t now) {
    auto it = Handlers().find(event.EventKey);
    if (it == Handlers().end()) throw RequestError(400, "UNKNOWN_EVENT", "no event has this code");
    return it->second(conn, caller, event, now);
}

}  // namespace Vell::Server
