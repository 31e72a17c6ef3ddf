#pragma once
// Keeps every log line written while it exists, for the script driver's
// "log" condition. Thread-safe.
#include <mutex>
#include <string>
#include <vector>

namespace Vell::Program {

class LogHistory {
public:
    LogHistory();
    ~LogHistory();
    LogHistory(const LogHistory&) = delete;
    LogHistory& operator=(const LogHistory&) = delete;

    bool Contains(const std::string& text) const;

private:
    int _observer = 0;
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
};

}  // namespace Vell::Program
