// The schema, as numbered migrations. A migration is never edited once
// released: a change to the schema is a new entry at the end.
#include <array>

#include "server/SqlDatabase.h"

namespace Vell::Server {
namespace {

// Each string holds a single SQL statement, because PQexecParams, which runs them on PostgreSQL,
// accepts only one command per call.
struct Migration {
    int Version;
    std::vector<const char*> Statements;
};

// Order matters inside an entry: a table named by REFERENCES has to exist first, so accounts comes
// before sessions, and reports before report_attachments. Columns are TEXT or BIGINT throughout,
// flags such as is_admin included, which fits the string and std::int64_t values that queries
// carry. Deleting an account cascades to its sessions, progress and reports, and through reports
// to their attachments; login_failures has no account column and keeps its rows.
const std::vector<Migration>& Migrations() {
    static const std::vector<Migration> migrations = {
        {1,
         {"CREATE TABLE accounts (id TEXT PRIMARY KEY, name TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL,"
          " is_admin BIGINT NOT NULL DEFAULT 0, created_at BIGINT NOT NULL)",
          "CREATE TABLE sessions (token_hash TEXT PRIMARY KEY,"
          " account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE, expires_at BIGINT NOT NULL)",
          "CREATE INDEX sessions_account ON sessions(account_id)",
          "CREATE TABLE login_failures (scope TEXT NOT NULL, at BIGINT NOT NULL)",
          "CREATE INDEX login_failures_scope ON login_failures(scope, at)",
          "CREATE TABLE progress (account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
          " path TEXT NOT NULL, val BIGINT NOT NULL, PRIMARY KEY (account_id, path))",
          "CREATE TABLE leaderboard (board TEXT NOT NULL,"
          " account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
          " scorer BIGINT NOT NULL, team_type TEXT NOT NULL, updated_at BIGINT NOT NULL,"
          " PRIMARY KEY (board, account_id))",
          "CREATE TABLE app_state (account_id TEXT PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,"
          " highest_challenge BIGINT NOT NULL, assets_on_disk BIGINT NOT NULL, toeic_level BIGINT NOT NULL,"
          " updated_at BIGINT NOT NULL)",
          "CREATE TABLE challenge_results (id TEXT PRIMARY KEY,"
          " account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE, challenge_id TEXT NOT NULL,"
          " passed BIGINT NOT NULL, speech_score BIGINT NOT NULL, time_taken BIGINT NOT NULL, at BIGINT NOT NULL)",
          "CREATE TABLE teams (id TEXT PRIMARY KEY, name TEXT NOT NULL, team_type TEXT NOT NULL UNIQUE)",
          "CREATE TABLE team_members (team_id TEXT NOT NULL REFERENCES teams(id) ON DELETE CASCADE,"
          " account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE, PRIMARY KEY (team_id, account_id))"}},
        {2,
         {"CREATE TABLE idempotency (account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
          " idem_key TEXT NOT NULL, status BIGINT NOT NULL, reply TEXT NOT NULL, created_at BIGINT NOT NULL,"
          " PRIMARY KEY (account_id, idem_key))"}},
        {3,
         {"CREATE TABLE reports (id TEXT PRIMARY KEY, seq BIGINT NOT NULL UNIQUE,"
          " account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE, summary TEXT NOT NULL,"
          " details TEXT NOT NULL, created_at BIGINT NOT NULL)",
          "CREATE TABLE report_attachments (report_id TEXT NOT NULL REFERENCES reports(id) ON DELETE CASCADE,"
          " position BIGINT NOT NULL, name TEXT NOT NULL, file_name TEXT NOT NULL, content_type TEXT NOT NULL,"
          " size BIGINT NOT NULL, sha256 TEXT NOT NULL, data TEXT NOT NULL, PRIMARY KEY (report_id, position))",
          "CREATE TABLE analytics_events (seq BIGINT PRIMARY KEY,"
          " account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE, name TEXT NOT NULL,"
          " event_values TEXT NOT NULL, event_time BIGINT NOT NULL, received_at BIGINT NOT NULL)",
          "CREATE INDEX analytics_events_account ON analytics_events(account_id, seq)",
          "CREATE TABLE feedback_idempotency (account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
          " idem_key TEXT NOT NULL, status BIGINT NOT NULL, reply TEXT NOT NULL, created_at BIGINT NOT NULL,"
          " PRIMARY KEY (account_id, idem_key))"}},
    };
    return migrations;
}

}  // namespace

// Brings a database of any earlier version up to date within one InTransaction call, and changes
// no schema when it is current already. The advisory lock is held until that transaction ends, so
// a second server waits, then reads the version the first one left and skips the finished work.
void Migrate(ISqlDatabase& db) {
    InTransaction(db, [](ISqlConnection& conn) {
        // Several servers may start at once on one PostgreSQL database.
        if (conn.Dialect() == SqlDialect::Postgres) conn.Query("SELECT pg_advisory_xact_lock(7415001)");
        // This and the version read must stay behind the lock; otherwise two servers could both
        // read the old version and both try to create the same tables.
        conn.Query("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
        auto rows = conn.Query("SELECT MAX(version) FROM schema_version");
        // MAX over an empty table yields one row holding NULL, not zero rows, so a new database is
        // recognised by IsNull and counts as version 0.
        const std::int64_t current = rows.empty() || rows[0].IsNull(0) ? 0 : rows[0].Int(0);
        for (const auto& migration : Migrations()) {
            // At version 2, entries 1 and 2 are skipped and 3 runs. A new entry therefore needs a
            // number above the existing ones: a database already at 3 would pass over another 3.
            if (migration.Version <= current) continue;
            for (const char* statement : migration.Statements) conn.Query(statement);
            // One row is added per migration, so a new database ends with 1, 2 and 3, and MAX
            // finds 3. Version is widened because integer parameters are held as std::int64_t.
            conn.Query("INSERT INTO schema_version (version) VALUES (?)", {std::int64_t{migration.Version}});
        }
    });
}

}  // namespace Vell::Server
