/*
 * Implements the SQL interface on libpq with a pool of connections. Run borrows a connection,
 * wraps it for the callback and puts it back whether the callback returns or throws. Queries are
 * written with "?" and rewritten here; parameters and results travel as text. The idle list is the
 * state shared between threads, guarded by _mutex.
 */
#include <libpq-fe.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "server/SqlDatabase.h"

namespace Vell::Server {
namespace {

// "?" placeholders become "$1", "$2", ...; quoted text is left alone.
std::string ToPostgresPlaceholders(std::string_view sql) {
    std::string out;
    int next = 1;
    bool quoted = false;
    for (char c : sql) {
        // A doubled quote inside a literal toggles twice and so stays quoted. "a = ? AND b = '?'
        // AND c = ?" becomes "a = $1 AND b = '?' AND c = $2".
        if (c == '\'') quoted = !quoted;
        if (c == '?' && !quoted) {
            out += '$' + std::to_string(next++);
        } else {
            out += c;
        }
    }
    return out;
}

class PostgresConnection final : public ISqlConnection {
public:
    explicit PostgresConnection(PGconn* conn) : _conn(conn) {}
    SqlDialect Dialect() const override { return SqlDialect::Postgres; }

    std::vector<SqlRow> Query(std::string_view sql, const std::vector<SqlValue>& params) override {
        const std::string text = ToPostgresPlaceholders(sql);
        // Sized once up front: growing this vector later could move the strings and leave the
        // pointers in values dangling. A parameter that is neither integer nor string keeps its
        // nullptr, which libpq sends as NULL.
        std::vector<std::string> storage(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (std::holds_alternative<std::int64_t>(params[i])) {
                storage[i] = std::to_string(std::get<std::int64_t>(params[i]));
                values[i] = storage[i].c_str();
            } else if (std::holds_alternative<std::string>(params[i])) {
                storage[i] = std::get<std::string>(params[i]);
                values[i] = storage[i].c_str();
            }
        }
        // No parameter types are given, so the server infers them from the statement. The final 0
        // asks for results as text, so a BIGINT arrives as decimal digits.
        PGresult* result = PQexecParams(_conn, text.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                                        nullptr, nullptr, 0);
        std::unique_ptr<PGresult, decltype(&PQclear)> guard(result, &PQclear);
        const auto status = PQresultStatus(result);
        // A null result, which libpq returns when it runs out of memory, reports a fatal status
        // and is thrown from here too. SQLSTATE 23505 is a unique violation, passed on as a flag
        // so that callers can tell a duplicate from other failures.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
            const bool unique = state && std::strcmp(state, "23505") == 0;
            throw SqlError(std::string("postgres: ") + PQerrorMessage(_conn), unique);
        }
        std::vector<SqlRow> rows;
        const int n = PQntuples(result);
        const int columns = PQnfields(result);
        for (int r = 0; r < n; ++r) {
            SqlRow row;
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result, r, c)) {
                    row.Columns.emplace_back(std::nullopt);
                } else {
                    row.Columns.emplace_back(std::string(PQgetvalue(result, r, c),
                                                         static_cast<std::size_t>(PQgetlength(result, r, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    PGconn* _conn;
};

// A pool of connections, opened on demand; a broken connection is reset
// before it is lent again.
class PostgresDatabase final : public ISqlDatabase {
public:
    // Opening one connection at once makes a bad URL or an unreachable server fail at construction
    // instead of at the first query.
    explicit PostgresDatabase(std::string url) : _url(std::move(url)) { Release(Open()); }
    ~PostgresDatabase() override {
        // Only idle connections are closed, so every Run must have finished by now.
        for (PGconn* conn : _idle) PQfinish(conn);
    }

    void Run(const std::function<void(ISqlConnection&)>& fn) override {
        // The connection belongs to this call until it is released. A Run nested in the callback
        // gets a different one and cannot see the outer call's uncommitted changes.
        PGconn* conn = Acquire();
        try {
            PostgresConnection wrapped(conn);
            fn(wrapped);
        } catch (...) {
            Release(conn);
            throw;
        }
        Release(conn);
    }

private:
    PGconn* Open() {
        PGconn* conn = PQconnectdb(_url.c_str());
        if (PQstatus(conn) != CONNECTION_OK) {
            std::string message = PQerrorMessage(conn);
            PQfinish(conn);
            throw SqlError("cannot connect to PostgreSQL: " + message);
        }
        // Hides notices, such as the one CREATE TABLE IF NOT EXISTS raises for an existing table,
        // which libpq would print to stderr.
        PQclear(PQexec(conn, "SET client_min_messages TO warning"));
        return conn;
    }
    PGconn* Acquire() {
        {
            std::lock_guard lock(_mutex);
            if (!_idle.empty()) {
                PGconn* conn = _idle.back();
                _idle.pop_back();
                if (PQstatus(conn) != CONNECTION_OK) PQreset(conn);
                return conn;
            }
        }
        // Connecting happens outside the lock, so other threads can still borrow and return
        // meanwhile. The pool has no upper bound: it grows to the largest number of simultaneous
        // Runs.
        return Open();
    }
    void Release(PGconn* conn) {
        std::lock_guard lock(_mutex);
        _idle.push_back(conn);
    }

    std::string _url;
    std::mutex _mutex;
    std::vector<PGconn*> _idle;
};

}  // namespace

std::unique_ptr<ISqlDatabase> OpenPostgres(const std::string& url) { return std::make_unique<PostgresDatabase>(url); }

}  // namespace Vell::Server
