#pragma once
// Records every log line written while it lives (from any thread). Texts are
// matched as substrings unless the method says "Exact".
#include <mutex>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/rx/Subscription.h"

namespace Vell::Testing {

class LogCapture {
public:
    struct Line {
        Engine::LogLevel level;
        std::string text;
    };

    LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Has(const std::string& text) const { return Count(text) > 0; }
    bool Has(Engine::LogLevel level, const std::string& text) const { return Count(level, text) > 0; }
    bool HasText(const std::string& text) const { return Has(text); }
    bool Contains(const std::string& text) const { return Has(text); }
    bool HasError(const std::string& text) const { return Has(Engine::LogLevel::Error, text); }
    bool HasExactly(Engine::LogLevel level, const std::string& text) const;
    // One line of the level holds every piece.
    bool HasAll(Engine::LogLevel level, const std::vector<std::string>& pieces) const;

    int Count(const std::string& text) const;
    int Count(Engine::LogLevel level, const std::string& text) const;
    int Count(Engine::LogLevel level) const { return Count(level, ""); }
    int CountExact(const std::string& text) const;
    int Errors() const { return Count(Engine::LogLevel::Error); }

    std::vector<Line> Entries() const;
    std::vector<std::string> Texts() const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
    Engine::Rx::Subscription _observer;  // last: ends before the lines it writes to
};

}  // namespace Vell::Testing
