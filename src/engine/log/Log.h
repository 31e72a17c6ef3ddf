#pragma once
// Three-level logging: one line per message to stderr and to a log file.
// Thread-safe. Observers see every line (the script driver's "log" condition).
#include <functional>
#include <string>
#include <string_view>

#include "engine/rx/Subscription.h"

namespace Vell::Engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Opens (appends to) the log file; until then lines go to stderr only.
    static void OpenFile(const std::string& path);
    static void CloseFile();
    // Silences stderr output (tests that provoke many errors may use it).
    static void SetStderrEnabled(bool enabled);

    using Observer = std::function<void(LogLevel, std::string_view)>;
    // Observers run on the logging thread, under the log lock: they must not
    // log, nor end their own handle. Once the handle has been disposed (from
    // any thread) the observer is not running and is never called again.
    static Rx::Subscription AddObserver(Observer observer);
};

const char* ToString(LogLevel level);

}  // namespace Vell::Engine
