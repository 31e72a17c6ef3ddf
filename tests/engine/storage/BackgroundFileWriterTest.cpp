// The background writer: order, coalescing, flushing and failures. Slow
// writes are made with a write step that waits on a gate the test opens;
// nothing waits on time.
#include "engine/storage/BackgroundFileWriter.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace Vell::Engine {
namespace {

// A write step that records what it is given and, while closed, holds the
// first write until the test opens it.
class GatedWrites {
public:
    // The returned step points back to this object, so the gate must outlive the writer; the tests
    // declare it first, which has it destroyed last.
    BackgroundFileWriter::WriteStep Step() {
        return [this](const std::filesystem::path&, std::string_view text) -> std::optional<std::string> {
            std::unique_lock lock(_mutex);
            // Recorded before the wait, so a text in the list means its write has begun, not that
            // it has finished.
            _texts.emplace_back(text);
            _changed.notify_all();
            // Waiting gives up the mutex, which lets the test thread call Open or Texts meanwhile.
            // The gate never closes again, so later writes pass straight through.
            _changed.wait(lock, [&] { return _open; });
            // A returned string is the error and nullopt is success: "fail once" comes back as
            // "refused fail once".
            if (text.starts_with("fail")) return "refused " + std::string(text);
            return std::nullopt;
        };
    }
    void WaitUntilWriting(std::size_t writes) {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _texts.size() >= writes; });
    }
    void Open() {
        {
            std::lock_guard lock(_mutex);
            _open = true;
        }
        _changed.notify_all();
    }
    std::vector<std::string> Texts() {
        std::lock_guard lock(_mutex);
        return _texts;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::string> _texts;
    bool _open = false;
};

BackgroundFileWriter::Job Text(std::string text) {
    // The job holds its own copy of the text, because the writer may run it after the caller's
    // string is gone.
    return [text] { return text; };
}

TEST(BackgroundFileWriter, ABurstWhileOneWriteRunsEndsWithTheLatestAndNothingOlderAfterIt) {
    struct Case {
        int burst;  // saves submitted while the first write is held
    };
    for (const Case c : {Case{1}, Case{2}, Case{10}, Case{200}}) {
        SCOPED_TRACE(c.burst);
        GatedWrites gate;
        std::vector<BackgroundFileWriter::Outcome> outcomes;
        std::mutex outcomesMutex;
        BackgroundFileWriter writer(
            "unused",
            [&](const BackgroundFileWriter::Outcome& outcome) {
                std::lock_guard lock(outcomesMutex);
                outcomes.push_back(outcome);
            },
            gate.Step());
        EXPECT_EQ(writer.Submit(Text("save 0")), 1u);
        // Makes sure the first save is already being written. Were it still pending, the burst
        // could replace it and the counts below would depend on timing.
        gate.WaitUntilWriting(1);
        for (int i = 1; i <= c.burst; ++i) writer.Submit(Text("save " + std::to_string(i)));
        gate.Open();
        EXPECT_TRUE(writer.Flush());

        // While the first write is held, each new save takes the place of the pending one. With a
        // burst of 10, saves 1 to 9 are replaced and only "save 10" follows "save 0".
        EXPECT_EQ(gate.Texts(), (std::vector<std::string>{"save 0", "save " + std::to_string(c.burst)}));
        EXPECT_EQ(writer.FilesWritten(), 2);
        EXPECT_EQ(writer.SavesReplaced(), c.burst - 1);
        ASSERT_EQ(outcomes.size(), 2u);
        EXPECT_EQ(outcomes[0].ticket, 1u);
        // Tickets start at 1 for "save 0", so save n has ticket n + 1, and a burst of 10 ends with
        // ticket 11. Replaced saves use up a ticket but report no outcome.
        EXPECT_EQ(outcomes[1].ticket, static_cast<std::uint64_t>(c.burst) + 1);
    }
}

TEST(BackgroundFileWriter, SavesSubmittedOneAtATimeAreAllWrittenInOrder) {
    GatedWrites gate;
    gate.Open();
    BackgroundFileWriter writer("unused", {}, gate.Step());
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) {
        expected.push_back("save " + std::to_string(i));
        // Waiting for each ticket before the next submit leaves nothing pending to replace, so all
        // 20 texts must arrive.
        EXPECT_TRUE(writer.WaitFor(writer.Submit(Text(expected.back()))));
    }
    EXPECT_EQ(gate.Texts(), expected);
    EXPECT_EQ(writer.SavesReplaced(), 0);
}

TEST(BackgroundFileWriter, AFailureIsReportedAndALaterSaveStillWrites) {
    GatedWrites gate;
    gate.Open();
    std::vector<BackgroundFileWriter::Outcome> outcomes;
    std::mutex outcomesMutex;
    BackgroundFileWriter writer(
        "unused",
        [&](const BackgroundFileWriter::Outcome& outcome) {
            std::lock_guard lock(outcomesMutex);
            outcomes.push_back(outcome);
        },
        gate.Step());
    EXPECT_FALSE(writer.WaitFor(writer.Submit(Text("fail once"))));
    // An exception thrown by the job counts as a failed write and its message ends up in the
    // outcome's error; the writer goes on to serve the next save.
    EXPECT_FALSE(writer.WaitFor(writer.Submit([]() -> std::string { throw std::runtime_error("no text"); })));
    EXPECT_TRUE(writer.WaitFor(writer.Submit(Text("fine"))));
    EXPECT_EQ(writer.WritesFailed(), 2);
    EXPECT_EQ(writer.FilesWritten(), 1);
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_FALSE(outcomes[0].ok);
    EXPECT_EQ(outcomes[0].error, "refused fail once");
    EXPECT_FALSE(outcomes[1].ok);
    EXPECT_NE(outcomes[1].error.find("no text"), std::string::npos) << outcomes[1].error;
    EXPECT_TRUE(outcomes[2].ok);
}

// These tests pass no write step, so the writer's own one puts real files in the folder.
class BackgroundFileWriterOnDisk : public Testing::TempFolderTest {};

TEST_F(BackgroundFileWriterOnDisk, TheFileIsReplacedWholeAndNoTemporaryFileStays) {
    const auto target = Folder() / "data.json";
    BackgroundFileWriter writer(target);
    // Every save differs in length, and neighbours differ in letter, so a file mixed from two
    // saves could not match the expected text.
    for (int i = 0; i < 30; ++i) writer.Submit(Text(std::string(static_cast<std::size_t>(100 + i), 'a' + i % 26)));
    EXPECT_TRUE(writer.Flush());
    // The last save has i = 29: 100 + 29 is 129 characters, and 29 % 26 is 3, which gives the
    // letter d.
    EXPECT_EQ(ReadAll(target), std::string(129, 'a' + 29 % 26));
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"data.json"});
}

TEST_F(BackgroundFileWriterOnDisk, DestroyingTheWriterWritesWhatIsPending) {
    const auto target = Folder() / "data.json";
    {
        // There is no Flush before the block ends, so the destructor alone has to see that the
        // latest save reaches the disk.
        BackgroundFileWriter writer(target);
        writer.Submit(Text("first"));
        writer.Submit(Text("last"));
    }
    EXPECT_EQ(ReadAll(target), "last");
}

TEST_F(BackgroundFileWriterOnDisk, AMissingFolderFailsTheWriteUntilItExists) {
    const auto target = Folder() / "later" / "data.json";
    BackgroundFileWriter writer(target);
    EXPECT_TRUE(writer.Flush());  // nothing submitted
    // The writer doesn't create the missing folder. The failure isn't held against later saves
    // either: the same writer succeeds once the folder is there.
    EXPECT_FALSE(writer.WaitFor(writer.Submit(Text("early"))));
    std::filesystem::create_directory(Folder() / "later");
    EXPECT_TRUE(writer.WaitFor(writer.Submit(Text("on time"))));
    EXPECT_EQ(ReadAll(target), "on time");
}

}  // namespace
}  // namespace Vell::Engine
