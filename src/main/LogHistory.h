#pragma once
// Keeps every log line written while it exists, for the script driver's
// "log" condition. Thread-safe.
#include <mutex>
#include <string>
#include <vector>

#include "engine/rx/Subscription.h"

namespace Vell::Program {

class LogHistory {
public:
    LogHistory();
    ~LogHistory();
    LogHistory(const LogHistory&) = delete;
    LogHistory& operator=(const LogHistory&) = delete;

    bool Contains(const std::string& text) const;

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
    Engine::Rx::Subscription _observer;  // last: ends before the lines it writes to
};

}  // namespace Vell::Program
