// The administration side of the service, used by the command line.
#include <chrono>
#include <stdexcept>

#include "server/BackendService.h"
#include "server/Security.h"
#include "server/ServiceErrors.h"

namespace Vell::Server {

using Backend::Json;

namespace {
// Takes the caller's connection instead of going through the database's Run, because it is called
// inside Run callbacks and SQLite's Run holds a mutex that cannot be locked twice. An unknown name
// throws, which also rolls back a surrounding InTransaction.
std::string AccountIdOf(ISqlConnection& conn, const std::string& name) {
    auto rows = conn.Query("SELECT id FROM accounts WHERE name = ?", {name});
    if (rows.empty()) throw std::runtime_error("no user is named \"" + name + "\"");
    return rows[0].Text(0);
}
}  // namespace

std::string BackendService::AddUser(const std::string& name, const std::string& password) {
    if (!IsValidUserName(name)) throw std::runtime_error("a user name is 1-64 letters, digits or \"_.@-\"");
    if (password.size() < MinPasswordLength || password.size() > MaxPasswordLength) {
        throw std::runtime_error("a password is 8-256 bytes");
    }
    // Hash, id and time are made before the transaction, so hashing does not hold the database and
    // a retry inserts the same values again.
    const std::string hash = Security::HashPassword(password);
    const std::string id = Security::NewId();
    const std::int64_t now = Now();
    InTransaction(_db, [&](ISqlConnection& conn) {
        conn.Query("INSERT INTO accounts (id, name, password_hash, is_admin, created_at) VALUES (?, ?, ?, 0, ?)",
                   {id, name, hash, now});
    });
    return id;
}

void BackendService::MakeAdmin(const std::string& name) {
    InTransaction(_db, [&](ISqlConnection& conn) {
        // Looking the id up first turns an unknown name into an error; an UPDATE by name would
        // just match no row. Repeating the command for an administrator changes nothing.
        conn.Query("UPDATE accounts SET is_admin = 1 WHERE id = ?", {AccountIdOf(conn, name)});
    });
}

// Lookup, team creation and membership share one transaction, so a failure leaves no new team
// without its member. If an insert hits a unique key, InTransaction runs the callback again and
// the SELECT can then find a team another writer has committed.
void BackendService::JoinTeam(const std::string& name, const std::string& teamType) {
    if (!IsValidUserName(teamType)) throw std::runtime_error("a team type is 1-64 letters, digits or \"_.@-\"");
    InTransaction(_db, [&](ISqlConnection& conn) {
        const std::string account = AccountIdOf(conn, name);
        auto rows = conn.Query("SELECT id FROM teams WHERE team_type = ?", {teamType});
        std::string team;
        if (rows.empty()) {
            team = Security::NewId();
            conn.Query("INSERT INTO teams (id, name, team_type) VALUES (?, ?, ?)", {team, teamType, teamType});
        } else {
            team = rows[0].Text(0);
        }
        // Joining a team twice keeps the existing membership row instead of failing.
        conn.Query("INSERT INTO team_members (team_id, account_id) VALUES (?, ?) ON CONFLICT DO NOTHING",
                   {team, account});
    });
}

Json BackendService::ProgressOf(const std::string& name) {
    Json out = Json::object();
    _db.Run([&](ISqlConnection& conn) {
        auto rows = conn.Query("SELECT path, val FROM progress WHERE account_id = ? ORDER BY path",
                               {AccountIdOf(conn, name)});
        // A user without stored progress yields an empty object, while an unknown user throws from
        // AccountIdOf.
        for (const auto& row : rows) out[row.Text(0)] = row.Int(1);
    });
    return out;
}

Json BackendService::Leaderboard() {
    Json entries = Json::array();
    _db.Run([&](ISqlConnection& conn) {
        // Highest score first, equal scores by name. The inner join leaves out entries whose
        // account does not exist.
        auto rows = conn.Query("SELECT a.name, a.id, l.scorer, l.team_type FROM leaderboard l"
                               " JOIN accounts a ON a.id = l.account_id WHERE l.board = ?"
                               " ORDER BY l.scorer DESC, a.name",
                               {std::string(Backend::CourseCompletedLeaderboard)});
        for (const auto& row : rows) {
            Json entry = Json::object();
            entry["displayName"] = row.Text(0);
            entry["userId"] = row.Text(1);
            entry["SCORER"] = row.Int(2);
            entry["TEAM_TYPE"] = row.Text(3);
            entries.push_back(std::move(entry));
        }
    });
    Json out = Json::object();
    out[Backend::CourseCompletedLeaderboard] = std::move(entries);
    return out;
}

}  // namespace Vell::Server
