#pragma once
// Saving one file off the main thread.
//
// A BackgroundFileWriter owns one worker thread that writes one target file.
// Each save is a job that turns a snapshot the job owns (an immutable copy or
// ready text) into the file's text; the worker runs it and writes the text
// with the write step (AtomicFile::Write unless told otherwise).
//
// Contract:
// - Order: saves reach the disk in the order they were submitted; a newer
//   text is never followed by an older one.
// - Coalescing: a save submitted while an earlier one still waits (not yet
//   started) replaces it. A burst of N saves writes at most two files: the one
//   already being written and the latest.
// - Jobs and reports run on the worker thread: a job touches only what it
//   owns, and `finished` (called once per attempted write, before Flush or
//   WaitFor returns for it) must not touch the owner's state; it posts to the
//   main thread instead.
// - Flush waits until everything submitted before it is on disk or has
//   failed. The destructor flushes, then stops the thread.
// - Submit, WaitFor, Flush and the destructor belong to one owning thread.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace Vell::Engine {

class BackgroundFileWriter {
public:
    using Job = std::function<std::string()>;
    // Writes text to the target; returns the error, or nullopt.
    using WriteStep = std::function<std::optional<std::string>(const std::filesystem::path&, std::string_view)>;

    struct Outcome {
        std::uint64_t ticket = 0;  // of the save that was written
        bool ok = false;
        std::string error;  // when not ok: what failed, with the path and the reason
    };
    using Finished = std::function<void(const Outcome&)>;

    // The atomic write of AtomicFile (temporary file, flush, fsync, rename).
    static std::optional<std::string> AtomicWrite(const std::filesystem::path& target, std::string_view text);

    BackgroundFileWriter(std::filesystem::path target, Finished finished = {}, WriteStep write = AtomicWrite);
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    // Queues a save; returns its ticket (1, 2, ... in submission order).
    std::uint64_t Submit(Job job);
    // Waits until the save with this ticket, or a later one that replaced
    // it, has been attempted. True when that write succeeded.
    bool WaitFor(std::uint64_t ticket);
    // WaitFor the last ticket handed out (true when nothing was submitted).
    bool Flush();

    const std::filesystem::path& Target() const { return _target; }
    int FilesWritten() const;
    int WritesFailed() const;
    // Saves replaced by a later one before they were started.
    int SavesReplaced() const;

private:
    void Run();

    const std::filesystem::path _target;
    const Finished _finished;
    const WriteStep _write;

    mutable std::mutex _mutex;
    std::condition_variable _wake;  // a job waits, or stop
    std::condition_variable _done;  // _doneTicket moved
    std::optional<Job> _pending;
    std::uint64_t _pendingTicket = 0;
    std::uint64_t _lastTicket = 0;
    std::uint64_t _doneTicket = 0;
    bool _lastDoneOk = true;
    bool _stop = false;
    int _written = 0;
    int _failed = 0;
    int _replaced = 0;
    std::thread _thread;  // last: starts after every field above is ready
};

}  // namespace Vell::Engine
