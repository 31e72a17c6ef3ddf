/*
 * Runs the storage interface on a single SQLite connection. SqliteDatabase owns the connection,
 * the statement cache and the mutex; its Run takes the mutex and lends a short-lived
 * SqliteConnection that only refers to them. Query prepares or reuses a statement, binds the
 * values, collects all rows as text and resets the statement, so no row depends on SQLite memory
 * after it returns.
 */
#include <sqlite3.h>

#include <mutex>
#include <unordered_map>

#include "server/SqlDatabase.h"

namespace Vell::Server {
namespace {

// Prepared statements, kept per SQL text for the life of the connection.
using StatementCache = std::unordered_map<std::string, sqlite3_stmt*>;

class SqliteConnection final : public ISqlConnection {
public:
    SqliteConnection(sqlite3* db, StatementCache& cache) : _db(db), _cache(cache) {}
    SqlDialect Dialect() const override { return SqlDialect::Sqlite; }

    std::vector<SqlRow> Query(std::string_view sql, const std::vector<SqlValue>& params) override {
        // A reference into the map, so preparing fills the cache entry directly; the entry is
        // removed again when preparing fails.
        sqlite3_stmt*& stmt = _cache[std::string(sql)];
        if (!stmt && sqlite3_prepare_v2(_db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            _cache.erase(std::string(sql));
            throw SqlError(std::string("sqlite prepare: ") + sqlite3_errmsg(_db));
        }
        // Reset for the next use however this one ends.
        struct Reset {
            sqlite3_stmt* stmt;
            ~Reset() {
                // The reset ends the statement's hold on the database. Clearing the bindings keeps
                // old values out of the next use, where an unbound placeholder then reads as NULL.
                sqlite3_reset(stmt);
                sqlite3_clear_bindings(stmt);
            }
        } reset{stmt};
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite counts placeholders from 1, so params[0] binds to index 1.
            const int index = static_cast<int>(i + 1);
            int rc = SQLITE_OK;
            if (std::holds_alternative<std::int64_t>(params[i])) {
                rc = sqlite3_bind_int64(stmt, index, std::get<std::int64_t>(params[i]));
            } else if (std::holds_alternative<std::string>(params[i])) {
                const auto& text = std::get<std::string>(params[i]);
                rc = sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            } else {
                rc = sqlite3_bind_null(stmt, index);
            }
            if (rc != SQLITE_OK) throw SqlError(std::string("sqlite bind: ") + sqlite3_errmsg(_db));
        }
        std::vector<SqlRow> rows;
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                // Only unique and primary key conflicts are flagged, which is what InTransaction
                // retries; other constraint failures, such as a foreign key, go straight to the
                // caller.
                const int extended = sqlite3_extended_errcode(_db);
                throw SqlError(std::string("sqlite step: ") + sqlite3_errmsg(_db),
                               extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY);
            }
            SqlRow row;
            const int n = sqlite3_column_count(stmt);
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                    row.Columns.emplace_back(std::nullopt);
                } else {
                    // The text must be fetched before its byte count, since fetching may convert
                    // the value. An integer 42 arrives as "42", which SqlRow::Int parses back.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    row.Columns.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    sqlite3* _db;
    StatementCache& _cache;
};

// One connection shared by every thread of this process, in WAL mode so that
// readers of other processes (the command line) are not blocked.
class SqliteDatabase final : public ISqlDatabase {
public:
    explicit SqliteDatabase(const std::string& path) {
        // NOMUTEX turns off SQLite's own locking of the connection, so each use by several threads
        // has to go through the mutex in Run.
        if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // The message belongs to the handle and is copied before closing. A failed open
            // usually still leaves a handle that must be closed.
            std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
            sqlite3_close(_db);
            throw SqlError("cannot open database " + path + ": " + message);
        }
        // Waits up to 5 seconds for another process's lock before reporting busy; set first so it
        // covers the journal mode change too.
        sqlite3_busy_timeout(_db, 5000);
        SqliteConnection conn(_db, _cache);
        conn.Query("PRAGMA journal_mode=WAL", {});
        conn.Query("PRAGMA synchronous=NORMAL", {});
        // SQLite leaves foreign keys unchecked by default, and the setting holds per connection.
        conn.Query("PRAGMA foreign_keys=ON", {});
    }
    ~SqliteDatabase() override {
        // Statements go first: sqlite3_close refuses to close a connection that still has any.
        for (auto& [sql, stmt] : _cache) sqlite3_finalize(stmt);
        sqlite3_close(_db);
    }

    // The mutex is held for all of fn, which keeps other threads out of a transaction. fn must not
    // call Run on the same database, as it would wait for itself, nor keep the connection.
    void Run(const std::function<void(ISqlConnection&)>& fn) override {
        std::lock_guard lock(_mutex);
        SqliteConnection conn(_db, _cache);
        fn(conn);
    }

private:
    sqlite3* _db = nullptr;
    StatementCache _cache;
    std::mutex _mutex;
};

}  // namespace

std::unique_ptr<ISqlDatabase> OpenSqlite(const std::string& path) { return std::make_unique<SqliteDatabase>(path); }

}  // namespace Vell::Server
