#include "main/LogHistory.h"

#include "engine/log/Log.h"

namespace Vell::Program {

LogHistory::LogHistory() {
    _observer = Engine::Log::AddObserver([this](Engine::LogLevel, std::string_view line) {
        std::lock_guard lock(_mutex);
        _lines.emplace_back(line);
    });
}

LogHistory::~LogHistory() = default;

bool LogHistory::Contains(const std::string& text) const {
    std::lock_guard lock(_mutex);
    for (const std::string& line : _lines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace Vell::Program
