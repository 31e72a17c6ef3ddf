#pragma once
// Helpers for the store tests: log capture, temporary folders, fixtures.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log/Log.h"

namespace Vell::Testing {

class LogCapture {
public:
    LogCapture() {
        _observer = Engine::Log::AddObserver([this](Engine::LogLevel level, std::string_view line) {
            std::lock_guard lock(_mutex);
            _lines.push_back({level, std::string(line)});
        });
    }

    struct Line {
        Engine::LogLevel level;
        std::string text;
    };
    std::vector<Line> Lines() const {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    bool Has(Engine::LogLevel level, const std::string& text) const {
        for (const auto& line : Lines()) {
            if (line.level == level && line.text.find(text) != std::string::npos) return true;
        }
        return false;
    }
    bool HasText(const std::string& text) const {
        for (const auto& line : Lines()) {
            if (line.text.find(text) != std::string::npos) return true;
        }
        return false;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& line : Lines()) texts.push_back(line.text);
        return texts;
    }

private:
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
    Engine::Rx::Subscription _observer;  // last: ends before the lines it writes to
};

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vell-store-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        _path = made ? made : pattern;
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::permissions(_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(_path, error);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::filesystem::path Fixture(const std::string& name) {
    return std::filesystem::path(VELL_TEST_DATA) / "store" / name;
}

// Files in folder whose name starts with prefix.
inline std::vector<std::filesystem::path> FilesStartingWith(const std::filesystem::path& folder,
                                                            const std::string& prefix) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace Vell::Testing
