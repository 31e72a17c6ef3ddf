/*
 * Records log lines through an observer and tells whether one contains a given text. One mutex
 * guards both the lines and the search positions, since Contains changes the positions even though
 * it is const.
 */
#include "main/LogHistory.h"

#include <cstdint>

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
    constexpr size_t kFound = SIZE_MAX;
    constexpr size_t kMostTexts = 4096;  // scripts ask for a few; the fuzzer for many
    std::lock_guard lock(_mutex);
    if (_searched.size() >= kMostTexts && !_searched.count(text)) _searched.clear();
    // A new text starts at 0. After ten lines without a match its entry holds 10, so the next call
    // starts at index 10; this relies on lines only being appended.
    size_t& searched = _searched[text];
    if (searched == kFound) return true;
    for (; searched < _lines.size(); ++searched) {
        if (_lines[searched].find(text) != std::string::npos) {
            searched = kFound;
            return true;
        }
    }
    return false;
}

}  // namespace Vell::Program
