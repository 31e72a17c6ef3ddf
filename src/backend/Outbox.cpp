/*
 * Keeps requests waiting to be sent as rows of one SQLite table. Opening a file checks it, sets up
 * journal and table and counts the rows; a file that fails on the way is closed, moved aside and
 * replaced by a new one. After that Add inserts at the back, Front reads the row with the lowest
 * id and Remove deletes a row by id. The count in memory follows the table through Add and Remove
 * alone.
 */
#include "backend/Outbox.h"

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "engine/log/Log.h"
#include "engine/storage/StoredFile.h"

namespace Vell::Backend {
namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// The returned handle finalizes the statement at the end of its scope, which must come before
// sqlite3_close: that call refuses while a statement is open.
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

// For statements that return no rows. No transaction is opened, so SQLite commits each write
// before it answers SQLITE_DONE.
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
    // Taking the length from SQLite keeps text with a NUL inside whole; a NULL column becomes an
    // empty string.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))) : std::string();
}

sqlite3* OpenFile(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.string().c_str(), &db) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        // A failed open usually still leaves a handle to close. A file that is no database may
        // pass here, since SQLite reads the header later; Damage finds it.
        sqlite3_close(db);
        throw std::runtime_error("outbox: cannot open " + file.string() + ": " + message);
    }
    return db;
}

// Empty when the file is a sound outbox (or a new or empty SQLite file),
// else what is wrong. Reads only.
std::string Damage(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
    Statement stmt(raw, &sqlite3_finalize);
    const int step = sqlite3_step(stmt.get());
    if (step != SQLITE_ROW) return sqlite3_errmsg(db);
    std::string verdict = Column(stmt.get(), 0);
    if (verdict != "ok") return verdict;
    // A table of that name made by something else.
    if (sqlite3_prepare_v2(db, "SELECT id, method, path, body, idem_key FROM outbox LIMIT 0", -1, &raw, nullptr) !=
        SQLITE_OK) {
        // Preparing alone resolves table and column names. An outbox table without idem_key counts
        // as damaged, while a file with no such table is merely new and SetUp creates it.
        std::string why = sqlite3_errmsg(db);
        if (why.rfind("no such table", 0) == 0) return {};
        return why;
    }
    // stmt still owns the first statement; raw now points to the second, which nothing else frees.
    sqlite3_finalize(raw);
    return {};
}

void SetUp(sqlite3* db) {
    sqlite3_busy_timeout(db, 5000);
    Exec(db, "PRAGMA journal_mode=WAL");
    // In WAL mode FULL syncs the log at each commit, which Add's promise rests on; NORMAL could
    // lose the latest commits in a power cut.
    Exec(db, "PRAGMA synchronous=FULL");
    // AUTOINCREMENT keeps ids from being reused: after entry 7 is added and removed the next is 8,
    // so a late Remove(7) cannot hit a newer request.
    Exec(db, "CREATE TABLE IF NOT EXISTS outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, method TEXT NOT NULL,"
             " path TEXT NOT NULL, body TEXT NOT NULL, idem_key TEXT NOT NULL)");
}

std::size_t CountEntries(sqlite3* db) {
    auto stmt = Prepare(db, "SELECT COUNT(*) FROM outbox");
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) throw std::runtime_error(std::string("outbox: ") + sqlite3_errmsg(db));
    return static_cast<std::size_t>(sqlite3_column_int64(stmt.get(), 0));
}

// Moves a damaged outbox (and its write-ahead log) aside, so that nothing in
// it is lost and a new outbox can start.
void KeepAside(const std::filesystem::path& file, const std::string& why) {
    auto kept = Engine::KeepDamagedFile(file);
    if (!kept.keptAs) {
        throw std::runtime_error("outbox: " + file.string() + " is damaged (" + why +
                                 ") and could not be kept aside: " + kept.error);
    }
    // SQLite finds these files by database name plus suffix: a file kept as X.damaged-1 needs its
    // log as X.damaged-1-wal, not beside the new outbox.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ec;
        std::filesystem::path side = file.string() + suffix;
        if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, kept.keptAs->string() + suffix, ec);
    }
    Engine::Log::Error("Outbox " + file.string() + " is damaged (" + why + "); kept as " + kept.keptAs->string() +
                       ", a new outbox is started");
}

}  // namespace

Outbox::Outbox(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    _db = OpenFile(file);
    // Checked before anything is written, so that a damaged file is kept as it was.
    std::string why = Damage(_db);
    if (why.empty()) {
        try {
            SetUp(_db);
            _size = CountEntries(_db);
            return;
        } catch (const std::runtime_error& error) {
            why = error.what();
        }
    }
    sqlite3_close(_db);
    _db = nullptr;
    KeepAside(file, why);
    _db = OpenFile(file);
    try {
        SetUp(_db);
        _size = CountEntries(_db);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the connection is closed
        // here. The new file gets no second try.
        sqlite3_close(_db);
        throw;
    }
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
    ++_size;
    return sqlite3_last_insert_rowid(_db);
}

// The entry stays in the table until Remove, so a crash between sending and removing sends it
// again under the same key.
std::optional<OutboxEntry> Outbox::Front() const {
    if (_size == 0) return std::nullopt;
    auto stmt = Prepare(_db, "SELECT id, method, path, body, idem_key FROM outbox ORDER BY id LIMIT 1");
    const int step = sqlite3_step(stmt.get());
    if (step == SQLITE_DONE) return std::nullopt;
    if (step != SQLITE_ROW) throw std::runtime_error(std::string("outbox: ") + sqlite3_errmsg(_db));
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
    // The id is the primary key, so this is 0 or 1; the min keeps the unsigned count from wrapping
    // below zero.
    const auto removed = static_cast<std::size_t>(sqlite3_changes(_db));
    _size -= std::min(removed, _size);
}

}  // namespace Vell::Backend
