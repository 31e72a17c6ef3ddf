#pragma once
// Shared by the render tests: the built-in resources pointed at the test
// pictures for the test's lifetime, and log lines collected.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/storage/Resources.h"

namespace Vell::Engine::Testing {

inline std::filesystem::path RenderData() { return std::filesystem::path(VELL_TEST_DATA) / "render"; }

class ScopedResourceRoot {
public:
    explicit ScopedResourceRoot(std::filesystem::path root) : _previous(Resources::Root()) { Resources::SetRoot(std::move(root)); }
    ~ScopedResourceRoot() { Resources::SetRoot(_previous); }

private:
    std::filesystem::path _previous;
};

class LogCapture {
public:
    LogCapture() {
        _observer = Log::AddObserver([this](LogLevel level, std::string_view line) {
            std::lock_guard lock(_mutex);
            _lines.push_back({level, std::string(line)});
        });
    }
    int Count(LogLevel level, const std::string& containing) {
        std::lock_guard lock(_mutex);
        int n = 0;
        for (auto& [l, text] : _lines)
            if (l == level && text.find(containing) != std::string::npos) ++n;
        return n;
    }
    int Count(LogLevel level) { return Count(level, ""); }

private:
    std::mutex _mutex;
    std::vector<std::pair<LogLevel, std::string>> _lines;
    Rx::Subscription _observer;  // last: ends before the lines it writes to
};

}  // namespace Vell::Engine::Testing
