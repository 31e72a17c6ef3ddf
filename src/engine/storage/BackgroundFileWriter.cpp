/*
 * Runs saves one at a time on a worker thread, with a single waiting slot between it and the
 * owner. Submit fills the slot under _mutex and signals _wake; Run empties it, makes and writes
 * the text unlocked, then records the ticket and signals _done. WaitFor sleeps on _done, and Flush
 * is WaitFor on the newest ticket.
 */
#include "engine/storage/BackgroundFileWriter.h"

#include <exception>

#include "engine/storage/AtomicFile.h"

namespace Vell::Engine {

std::optional<std::string> BackgroundFileWriter::AtomicWrite(const std::filesystem::path& target,
                                                             std::string_view text) {
    auto result = AtomicFile::Write(target, text);
    if (!result) return result.error;
    return std::nullopt;
}

BackgroundFileWriter::BackgroundFileWriter(std::filesystem::path target, Finished finished, WriteStep write)
    : _target(std::move(target)),
      _finished(std::move(finished)),
      _write(write ? std::move(write) : WriteStep(AtomicWrite)),
      _thread([this] { Run(); }) {}

BackgroundFileWriter::~BackgroundFileWriter() {
    Flush();
    {
        // Set under the lock: otherwise the change could fall between Run's test and its sleep,
        // and the wake-up would be lost.
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_one();
    _thread.join();
}

std::uint64_t BackgroundFileWriter::Submit(Job job) {
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(_mutex);
        ticket = ++_lastTicket;
        if (_pending) ++_replaced;
        _pending = std::move(job);
        _pendingTicket = ticket;
    }
    _wake.notify_one();
    return ticket;
}

bool BackgroundFileWriter::WaitFor(std::uint64_t ticket) {
    std::unique_lock lock(_mutex);
    // At least, not equal, as a replaced ticket is never done itself. With 1 being written, 2
    // waiting and 3 submitted, _doneTicket goes from 1 to 3, which ends a wait for 2.
    _done.wait(lock, [&] { return _doneTicket >= ticket; });
    return _lastDoneOk;
}

bool BackgroundFileWriter::Flush() {
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(_mutex);
        ticket = _lastTicket;
    }
    return WaitFor(ticket);
}

int BackgroundFileWriter::FilesWritten() const {
    std::lock_guard lock(_mutex);
    return _written;
}

int BackgroundFileWriter::WritesFailed() const {
    std::lock_guard lock(_mutex);
    return _failed;
}

int BackgroundFileWriter::SavesReplaced() const {
    std::lock_guard lock(_mutex);
    return _replaced;
}

void BackgroundFileWriter::Run() {
    for (;;) {
        Job job;
        Outcome outcome;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [&] { return _pending.has_value() || _stop; });
            if (!_pending) return;  // stopping, nothing left
            job = std::move(*_pending);
            _pending.reset();
            outcome.ticket = _pendingTicket;
        }
        // An exception leaving the thread function would end the process, so a std::exception
        // becomes a failed outcome. An empty job lands here too, as std::bad_function_call.
        try {
            const std::string text = job();
            if (auto error = _write(_target, text)) outcome.error = std::move(*error);
            else outcome.ok = true;
        } catch (const std::exception& error) {
            outcome.error = "Couldn't make the text for " + _target.string() + ": " + error.what();
        }
        if (_finished) _finished(outcome);
        {
            std::lock_guard lock(_mutex);
            _doneTicket = outcome.ticket;
            _lastDoneOk = outcome.ok;
            if (outcome.ok) ++_written;
            else ++_failed;
        }
        _done.notify_all();
    }
}

}  // namespace Vell::Engine
