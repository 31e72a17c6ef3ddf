#include "engine/log/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace Vell::Engine {
namespace {

struct LogSink {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool stderrEnabled = true;
    int nextObserverId = 1;
    std::map<int, Log::Observer> observers;
};

LogSink& Sink() {
    static LogSink sink;
    return sink;
}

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
        std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
    }
    if (sink.file) {
        std::fprintf(sink.file, "[%s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
        std::fflush(sink.file);
    }
    for (auto& [id, observer] : sink.observers) observer(level, message);
}

void Log::OpenFile(const std::string& path) {
    LogSink& sink = Sink();
    std::lock_guard lock(sink.mutex);
    if (sink.file) std::fclose(sink.file);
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

int Log::AddObserver(Observer observer) {
    LogSink& sink = Sink();
    std::lock_guard lock(sink.mutex);
    int id = sink.nextObserverId++;
    sink.observers.emplace(id, std::move(observer));
    return id;
}

void Log::RemoveObserver(int id) {
    LogSink& sink = Sink();
    std::lock_guard lock(sink.mutex);
    sink.observers.erase(id);
}

}  // namespace Vell::Engine
