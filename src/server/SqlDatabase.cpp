/*
 * Holds the parts of the storage layer that both databases share: reading columns, running
 * transactions with retry, and choosing the database from its address.
 */
#include "server/SqlDatabase.h"

#include <charconv>

namespace Vell::Server {

const std::string& SqlRow::Text(std::size_t i) const {
    // Static, so the reference returned for a NULL column stays valid. An index past the last
    // column throws from at().
    static const std::string empty;
    const auto& column = Columns.at(i);
    return column ? *column : empty;
}

std::int64_t SqlRow::Int(std::size_t i) const {
    const std::string& text = Text(i);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12a" stops early and throws, and so does NULL, which
    // arrives as empty text.
    if (error != std::errc() || end != text.data() + text.size()) {
        throw SqlError("column " + std::to_string(i) + " is not an integer");
    }
    return value;
}

// fn can run up to five times, so it must not leave effects outside the database that a repeat
// would spoil.
void InTransaction(ISqlDatabase& db, const std::function<void(ISqlConnection&)>& fn) {
    constexpr int attempts = 5;
    for (int attempt = 1;; ++attempt) {
        try {
            db.Run([&](ISqlConnection& conn) {
                // IMMEDIATE takes SQLite's write lock at the start, so a callback that reads and
                // then writes cannot lose the lock in between.
                conn.Query(conn.Dialect() == SqlDialect::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
                try {
                    fn(conn);
                    conn.Query("COMMIT");
                } catch (...) {
                    // A failing ROLLBACK is swallowed so the first error reaches the caller and
                    // the retry check.
                    try {
                        conn.Query("ROLLBACK");
                    } catch (...) {
                    }
                    throw;
                }
            });
            return;
        } catch (const SqlError& error) {
            if (!error.UniqueViolation || attempt == attempts) throw;
        }
    }
}

std::unique_ptr<ISqlDatabase> OpenDatabase(const std::string& address) {
    std::unique_ptr<ISqlDatabase> db;
    if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0) {
        db = OpenPostgres(address);
    } else {
        db = OpenSqlite(address);
    }
    Migrate(*db);
    return db;
}

}  // namespace Vell::Server
