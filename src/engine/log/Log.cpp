/*
 * Sends a message to stderr, the open log file and the registered observers, in that order, while
 * one process-wide mutex is held. The sink is created on first use, and the configuration calls
 * take the same mutex, so a line is never written to a file that is being closed.
 */
#include "engine/log/Log.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace Vell::Engine {
namespace {

struct LogSink {
    // Held for any access to the fields below.
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool stderrEnabled = true;
    int nextObserverId = 1;
    std::map<int, Log::Observer> observers;
};

// Shared, so that an observer's handle can tell whether the sink still exists
// (a handle held by a static may end after it).
const std::shared_ptr<LogSink>& SharedSink() {
    static const auto sink = std::make_shared<LogSink>();
    return sink;
}

LogSink& Sink() { return *SharedSink(); }

}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "INFO";
        case LogLevel::Warning: return "WARNING";
        case LogLevel::Error: return "ERROR";
    }
    return "INFO";
}

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    LogSink& sink = Sink();
    std::lock_guard lock(sink.mutex);
    const char* tag = ToString(level);
    if (sink.stderrEnabled) {
        // The precision bounds the print, as a string_view need not end in a null character.
        std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
    }
    if (sink.file) {
        std::fprintf(sink.file, "[%s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
        // Flushed per line, so that lines already logged reach the file even if the process later
        // crashes.
        std::fflush(sink.file);
    }
    for (auto& [id, observer] : sink.observers) observer(level, message);
}

void Log::OpenFile(const std::string& path) {
    LogSink& sink = Sink();
    std::lock_guard lock(sink.mutex);
    if (sink.file) std::fclose(sink.file);
    // A failed open leaves file null, and Write then skips the file output.
    sink.file = std::fopen(path.c_str(), "a");
}

void Log::CloseFile() {
    LogSink& sink = Sink();
    std::lock_guard lock(sink.mutex);
    if (sink.file) std::fclose(sink.file);
    sink.file = nullptr;
}

void Log::SetStderrEnabled(bool enabled) {
    LogSink& sink = Sink();
    std::lock_guard lock(sink.mutex);
    sink.stderrEnabled = enabled;
}

Rx::Subscription Log::AddObserver(Observer observer) {
    LogSink& sink = Sink();
    std::lock_guard lock(sink.mutex);
    const int id = sink.nextObserverId++;
    sink.observers.emplace(id, std::move(observer));
    return Rx::Subscription([weak = std::weak_ptr<LogSink>(SharedSink()), id] {
        if (auto sink = weak.lock()) {
            // Taking the lock waits for a Write in progress on another thread, so the observer
            // can't be running once it is erased.
            std::lock_guard lock(sink->mutex);
            sink->observers.erase(id);
        }
    });
}

}  // namespace Vell::Engine
