#include "backend/Outbox.h"

#include <sodium.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace Vell::Backend {
namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string("outbox: ") + sqlite3_errmsg(db));
    }
    return Statement(stmt, &sqlite3_finalize);
}

void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("outbox: " + message);
    }
}

void Step(sqlite3* db, sqlite3_stmt* stmt) {
    if (sqlite3_step(stmt) != SQLITE_DONE) throw std::runtime_error(std::string("outbox: ") + sqlite3_errmsg(db));
}

std::string NewKey() {
    if (sodium_init() < 0) throw std::runtime_error("outbox: libsodium could not be initialised");
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

std::string Column(sqlite3_stmt* stmt, int i) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))) : std::string();
}

}  // namespace

Outbox::Outbox(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (sqlite3_open(file.string().c_str(), &_db) != SQLITE_OK) {
        std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        throw std::runtime_error("outbox: cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(_db, 5000);
    Exec(_db, "PRAGMA journal_mode=WAL");
    Exec(_db, "PRAGMA synchronous=FULL");
    Exec(_db, "CREATE TABLE IF NOT EXISTS outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, method TEXT NOT NULL,"
              " path TEXT NOT NULL, body TEXT NOT NULL, idem_key TEXT NOT NULL)");
}

Outbox::~Outbox() { sqlite3_close(_db); }

std::string NewIdempotencyKey() { return NewKey(); }

std::int64_t Outbox::Add(const std::string& method, const std::string& path, const std::string& body,
                         const std::string& givenKey) {
    auto stmt = Prepare(_db, "INSERT INTO outbox (method, path, body, idem_key) VALUES (?, ?, ?, ?)");
    const std::string key = givenKey.empty() ? NewKey() : givenKey;
    sqlite3_bind_text(stmt.get(), 1, method.data(), static_cast<int>(method.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt.get(), 2, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt.get(), 3, body.data(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt.get(), 4, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    Step(_db, stmt.get());
    return sqlite3_last_insert_rowid(_db);
}

std::optional<OutboxEntry> Outbox::Front() const {
    auto stmt = Prepare(_db, "SELECT id, method, path, body, idem_key FROM outbox ORDER BY id LIMIT 1");
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
    OutboxEntry entry;
    entry.Id = sqlite3_column_int64(stmt.get(), 0);
    entry.Method = Column(stmt.get(), 1);
    entry.Path = Column(stmt.get(), 2);
    entry.Body = Column(stmt.get(), 3);
    entry.IdempotencyKey = Column(stmt.get(), 4);
    return entry;
}

void Outbox::Remove(std::int64_t id) {
    auto stmt = Prepare(_db, "DELETE FROM outbox WHERE id = ?");
    sqlite3_bind_int64(stmt.get(), 1, id);
    Step(_db, stmt.get());
}

std::size_t Outbox::Size() const {
    auto stmt = Prepare(_db, "SELECT COUNT(*) FROM outbox");
    sqlite3_step(stmt.get());
    return static_cast<std::size_t>(sqlite3_column_int64(stmt.get(), 0));
}

}  // namespace Vell::Backend
