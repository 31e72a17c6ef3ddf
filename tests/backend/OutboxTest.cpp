/*
 * Runs the request queue against real SQLite files in temporary folders and checks that it neither
 * loses entries nor misreports its size. A test usually fills a file through a helper that adds
 * two entries and closes, then opens an Outbox on it. What the object reports is compared with the
 * file's own bytes, a second SQLite connection or the captured log. The damage tests write a bad
 * file first and open the outbox after it, since the check and the setting aside happen while the
 * Outbox is being constructed.
 */
#include "backend/Outbox.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <string>

#include "ServerHarness.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace Vell::Backend {
namespace {

using Testing::LogCapture;
using Testing::ReadFile;
using Testing::WriteFile;

// Runs SQL on its own connection, beside an Outbox that may have the same file open. sqlite3_open
// creates a missing file, which the damage case with the foreign table relies on. The ASSERT
// macros need a void function and leave only this one, so the calling test carries on after a
// failure.
void RunSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A sound outbox holding two entries, closed.
void WriteTwoEntries(const std::filesystem::path& file) {
    Outbox outbox(file);
    outbox.Add("POST", "/v1/event", R"({"eventKey": "FIRST"})");
    outbox.Add("POST", "/v1/event", R"({"eventKey": "SECOND"})");
}

TEST(Outbox, EntriesSurviveAReopenInTheOrderTheyWereAdded) {
    Testing::TempFolder folder;
    WriteTwoEntries(folder.Path() / "outbox.sqlite");
    LogCapture log;
    Outbox outbox(folder.Path() / "outbox.sqlite");
    ASSERT_EQ(outbox.Size(), 2u);
    auto first = outbox.Front();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Body, R"({"eventKey": "FIRST"})");
    // Front only looks at the oldest entry; it stays in the file until it is removed by its Id, so
    // the second Front below would return FIRST again without this line.
    outbox.Remove(first->Id);
    EXPECT_EQ(outbox.Front()->Body, R"({"eventKey": "SECOND"})");
    // A sound file must not be taken for a damaged one: no error is logged and nothing is set
    // aside.
    EXPECT_EQ(log.Errors(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "outbox.sqlite.damaged-1"));
}

// The count is kept in memory after the open; each step checks it against
// what the file holds, read by a second connection.
TEST(Outbox, TheKeptCountFollowsWhatTheFileHolds) {
    Testing::TempFolder folder;
    const auto file = folder.Path() / "outbox.sqlite";
    WriteTwoEntries(file);
    // Opens a fresh connection per call, so the number comes from the file and not from the
    // outbox's memory. It uses EXPECT because ASSERT cannot be used in a lambda that returns a
    // value.
    auto countInFile = [&] {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM outbox", -1, &stmt, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        const auto count = static_cast<std::size_t>(sqlite3_column_int64(stmt, 0));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return count;
    };
    Outbox outbox(file);
    // The steps derive other ids from this one: first + 1 must be the second entry, and first +
    // 100 an id that no entry has.
    const std::int64_t first = outbox.Front()->Id;
    struct Step {
        const char* name;
        std::function<void()> run;
        std::size_t size;
    };
    std::int64_t added = 0;
    // The steps share one outbox and build on each other, so their order matters: the sizes run 2,
    // 2, 1, 1, 2, 0, 0, 1. The lambdas capture by reference, so added is read when a step runs and
    // holds the id that the latest Add returned.
    const Step steps[] = {
        {"opened with two", [] {}, 2},
        {"an unknown id removed", [&] { outbox.Remove(first + 100); }, 2},
        {"the first removed", [&] { outbox.Remove(first); }, 1},
        {"the first removed again", [&] { outbox.Remove(first); }, 1},
        {"one added", [&] { added = outbox.Add("POST", "/v1/event", "{}"); }, 2},
        {"the rest removed", [&] { outbox.Remove(first + 1); outbox.Remove(added); }, 0},
        {"a removal on the empty outbox", [&] { outbox.Remove(added); }, 0},
        {"one added to the emptied outbox", [&] { added = outbox.Add("POST", "/v1/event", R"({"n": 3})"); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        EXPECT_EQ(outbox.Size(), step.size);
        EXPECT_EQ(outbox.Empty(), step.size == 0);
        EXPECT_EQ(countInFile(), step.size);
        EXPECT_EQ(outbox.Front().has_value(), step.size > 0);
    }
    // The body tells the last entry from the earlier one with "{}", so a removed entry that came
    // back would show here.
    EXPECT_EQ(outbox.Front()->Body, R"({"n": 3})");
    EXPECT_EQ(Outbox(folder.Path() / "other.sqlite").Size(), 0u);
}

// With entries waiting, a file that cannot be read is an error, not an empty outbox.
TEST(Outbox, AReadErrorWithEntriesWaitingIsNotTakenForEmpty) {
    Testing::TempFolder folder;
    const auto file = folder.Path() / "outbox.sqlite";
    WriteTwoEntries(file);
    Outbox outbox(file);
    // The table goes away behind the open outbox, whose count still says two. Front therefore has
    // to ask the file and meets the error.
    RunSql(file, "DROP TABLE outbox;");
    EXPECT_THROW(outbox.Front(), std::runtime_error);
}

// One way to spoil a file. The function gets a path in a fresh folder where nothing exists yet and
// must leave a file there.
struct DamageCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
};

// Each damaged file is kept aside byte for byte, logged, and a new outbox
// takes requests again; before, some of these opened as an empty outbox that
// silently lost what was added next, others stopped the app's start.
TEST(Outbox, ADamagedFileIsKeptAsideAndANewOutboxStarts) {
    // The cases fail at different depths: no SQLite content at all, a file cut short, a bad page
    // behind an intact start, and a valid database whose outbox table has other columns.
    const DamageCase cases[] = {
        {"not an SQLite file", [](const auto& file) { WriteFile(file, std::string(5000, 'x')); }},
        {"truncated",
         [](const auto& file) {
             WriteTwoEntries(file);
             std::string bytes = ReadFile(file);
             // Half the file plus 100 bytes keeps the start and cuts off the rest: 8192 bytes
             // become 4196, which is not a whole number of 4096-byte blocks.
             WriteFile(file, bytes.substr(0, bytes.size() / 2 + 100));
         }},
        {"a page overwritten",
         [](const auto& file) {
             WriteTwoEntries(file);
             std::string bytes = ReadFile(file);
             ASSERT_GE(bytes.size(), 8192u);
             // Bytes 0 to 4103 stay as they were, so the file still begins like a database. The
             // rest of the second 4096-byte block is filled with a pattern that wraps at 256: i =
             // 4104 gives 28728, stored as 56.
             for (size_t i = 4096 + 8; i < 8192; ++i) bytes[i] = static_cast<char>(i * 7);
             WriteFile(file, bytes);
         }},
        {"another table named outbox",
         [](const auto& file) { RunSql(file, "CREATE TABLE outbox (name TEXT); INSERT INTO outbox VALUES ('x');"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::TempFolder folder;
        const auto file = folder.Path() / "outbox.sqlite";
        c.damage(file);
        // Read before the outbox opens, because opening moves this content to the kept file.
        const std::string damaged = ReadFile(file);
        // The capture has to exist before the outbox, whose constructor logs the error.
        LogCapture log;
        Outbox outbox(file);
        EXPECT_TRUE(log.HasAll(Engine::LogLevel::Error, {"Outbox", "is damaged", "outbox.sqlite.damaged-1"}));
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not two
        // binary files.
        EXPECT_TRUE(ReadFile(folder.Path() / "outbox.sqlite.damaged-1") == damaged) << "the kept file differs";
        EXPECT_EQ(outbox.Size(), 0u);
        outbox.Add("POST", "/v1/event", "{}");
        auto front = outbox.Front();
        ASSERT_TRUE(front);
        EXPECT_EQ(front->Body, "{}");
        // Add was given no key here, so the outbox made the 32 characters itself.
        EXPECT_EQ(front->IdempotencyKey.size(), 32u);
    }
}

TEST(Outbox, ASecondDamagedFileDoesNotReplaceTheFirstKeptOne) {
    Testing::TempFolder folder;
    const auto file = folder.Path() / "outbox.sqlite";
    // Plain text is not a database, so the open below sets it aside. The braces there close that
    // outbox before the path is written again.
    WriteFile(file, "first damage");
    { Outbox outbox(file); }
    WriteFile(file, "second damage");
    { Outbox outbox(file); }
    // The number at the end of the name goes up when a kept file already exists, so both contents
    // survive.
    EXPECT_EQ(ReadFile(folder.Path() / "outbox.sqlite.damaged-1"), "first damage");
    EXPECT_EQ(ReadFile(folder.Path() / "outbox.sqlite.damaged-2"), "second damage");
}

}  // namespace
}  // namespace Vell::Backend
