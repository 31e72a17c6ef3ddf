#pragma once
// The one storage interface of the server: SQL text with "?" placeholders and
// bound parameters, run on a connection lent for the duration of a callback.
//
// Contract: Run lends one connection to fn and returns it afterwards; calls
// from several threads are safe (SQLite serialises them on its single
// connection, PostgreSQL lends one connection of a pool per call). Values are
// always bound, never pasted into the SQL text. Errors throw SqlError.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Vell::Server {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;

struct SqlRow {
    std::vector<std::optional<std::string>> Columns;
    const std::string& Text(std::size_t i) const;
    std::int64_t Int(std::size_t i) const;
    bool IsNull(std::size_t i) const { return !Columns.at(i).has_value(); }
};

class SqlError : public std::runtime_error {
public:
    SqlError(const std::string& message, bool uniqueViolation = false)
        : std::runtime_error(message), UniqueViolation(uniqueViolation) {}
    bool UniqueViolation;
};

enum class SqlDialect { Sqlite, Postgres };

class ISqlConnection {
public:
    virtual ~ISqlConnection() = default;
    virtual std::vector<SqlRow> Query(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
    virtual SqlDialect Dialect() const = 0;
};

class ISqlDatabase {
public:
    virtual ~ISqlDatabase() = default;
    virtual void Run(const std::function<void(ISqlConnection&)>& fn) = 0;
};

// Runs fn inside one transaction: committed when fn returns, rolled back when
// it throws. A unique-key conflict between concurrent writers (another
// process inserted the same key first) is retried a few times.
void InTransaction(ISqlDatabase& db, const std::function<void(ISqlConnection&)>& fn);

// "postgresql://..." or "postgres://..." opens PostgreSQL, anything else is
// an SQLite file path. Applies the numbered schema migrations.
std::unique_ptr<ISqlDatabase> OpenDatabase(const std::string& address);

std::unique_ptr<ISqlDatabase> OpenSqlite(const std::string& path);
std::unique_ptr<ISqlDatabase> OpenPostgres(const std::string& url);
void Migrate(ISqlDatabase& db);

}  // namespace Vell::Server
