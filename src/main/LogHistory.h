#pragma once
// Keeps every log line written while it exists, for the script driver's
// "log" condition. Thread-safe. A text asked for again (an "until" asks
// every frame) is looked for only in the lines written since it was last
// asked for, so a long run's history does not make each frame slower.
#include <mutex>
#include <string>
#include <unordered_map>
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
    // Per text asked for: how many lines hold no match; SIZE_MAX once found.
    mutable std::unordered_map<std::string, size_t> _searched;
    Engine::Rx::Subscription _observer;  // last: ends before the lines it writes to
};

}  // namespace Vell::Program
