#pragma once
// The durable-request outbox: an SQLite file in the app's data folder.
//
// Contract: Add returns only once the entry is committed to disk, so a
// request accepted as durable survives a crash of the app right after.
// Entries are kept in the order they were added; each carries an
// idempotency key made when it was added, sent with every attempt, so the
// server applies it once however often it arrives. Entries never hold a
// password or a session token. Main thread only.
//
// A damaged file (one SQLite's quick check refuses, or one without a usable
// outbox table) is kept aside as "outbox.sqlite.damaged-N" with its
// write-ahead log, logged, and a new outbox starts: nothing in it is lost.
// Read errors later throw std::runtime_error; they are never taken for an
// empty outbox.
//
// The file is this object's alone while it is open (one app per data
// folder): the number of entries is counted once when it opens and then kept
// by Add and Remove, so that Size, Empty and Front on an empty outbox, asked
// every frame, never touch the file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct sqlite3;

namespace Vell::Backend {

struct OutboxEntry {
    std::int64_t Id = 0;
    std::string Method;
    std::string Path;
    std::string Body;
    std::string IdempotencyKey;
};

// 128 random bits, hex: the form of the keys Add makes.
std::string NewIdempotencyKey();

class Outbox {
public:
    explicit Outbox(const std::filesystem::path& file);  // throws std::runtime_error when it cannot be opened
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // A new idempotency key is made when key is empty; a caller that tried
    // the request once already passes the key it used.
    std::int64_t Add(const std::string& method, const std::string& path, const std::string& body,
                     const std::string& key = "");
    std::optional<OutboxEntry> Front() const;
    // Removing an id that is not (or no longer) in the outbox does nothing.
    void Remove(std::int64_t id);
    std::size_t Size() const { return _size; }
    bool Empty() const { return _size == 0; }

private:
    sqlite3* _db = nullptr;
    std::size_t _size = 0;
};

}  // namespace Vell::Backend
