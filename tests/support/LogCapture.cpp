/*
 * Copies the lines its log observer receives into one list and answers questions about that list.
 * One mutex guards both sides, so lines may arrive from other threads while a test asks. An answer
 * covers only what was stored by then.
 */
#include "support/LogCapture.h"

namespace Vell::Testing {

LogCapture::LogCapture() {
    // The callback keeps this, so the object must stay at one address while subscribed. The text
    // is copied because a string_view does not own its characters.
    _observer = Engine::Log::AddObserver([this](Engine::LogLevel level, std::string_view line) {
        std::lock_guard lock(_mutex);
        _lines.push_back({level, std::string(line)});
    });
}

bool LogCapture::HasAll(Engine::LogLevel level, const std::vector<std::string>& pieces) const {
    std::lock_guard lock(_mutex);
    for (const auto& line : _lines) {
        if (line.level != level) continue;
        bool all = true;
        // Pieces may stand in any order or overlap, and an empty list matches the first line of
        // the level.
        for (const auto& piece : pieces) all = all && line.text.find(piece) != std::string::npos;
        if (all) return true;
    }
    return false;
}
bool LogCapture::HasExactly(Engine::LogLevel level, const std::string& text) const {
    std::lock_guard lock(_mutex);
    for (const auto& line : _lines)
        if (line.level == level && line.text == text) return true;
    return false;
}

int LogCapture::Count(const std::string& text) const {
    std::lock_guard lock(_mutex);
    int n = 0;
    for (const auto& line : _lines) n += line.text.find(text) != std::string::npos ? 1 : 0;
    return n;
}

int LogCapture::Count(Engine::LogLevel level, const std::string& text) const {
    std::lock_guard lock(_mutex);
    int n = 0;
    // An empty text is found in every line, which is how Count(level) counts a whole level.
    for (const auto& line : _lines) n += line.level == level && line.text.find(text) != std::string::npos ? 1 : 0;
    return n;
}

int LogCapture::CountExact(const std::string& text) const {
    std::lock_guard lock(_mutex);
    int n = 0;
    for (const auto& line : _lines) n += line.text == text ? 1 : 0;
    return n;
}

std::vector<LogCapture::Line> LogCapture::Entries() const {
    std::lock_guard lock(_mutex);
    // Returns a copy, so the caller can walk it without the lock.
    return _lines;
}

std::vector<std::string> LogCapture::Texts() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> texts;
    for (const auto& line : _lines) texts.push_back(line.text);
    return texts;
}

void LogCapture::Clear() {
    std::lock_guard lock(_mutex);
    _lines.clear();
}

}  // namespace Vell::Testing
