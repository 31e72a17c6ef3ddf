#pragma once
// Temporary folders, file helpers and log capture for the persistence tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/storage/Resources.h"

namespace Vell::Testing {

class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vell-persist-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        _path = made ? made : pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::permissions(_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(_path, ignored);
    }
    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

private:
    std::filesystem::path _path;
};

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::filesystem::path Fixture(const std::string& name) {
    return std::filesystem::path(VELL_TEST_DATA) / "persistence" / name;
}

class Captured {
public:
    Captured() {
        _observer = Engine::Log::AddObserver([this](Engine::LogLevel level, std::string_view line) {
            std::lock_guard lock(_mutex);
            _lines.push_back({level, std::string(line)});
        });
    }
    bool Has(const std::string& text) const { return Count(text) > 0; }
    bool Has(Engine::LogLevel level, const std::string& text) const {
        std::lock_guard lock(_mutex);
        for (const auto& line : _lines)
            if (line.level == level && line.text.find(text) != std::string::npos) return true;
        return false;
    }
    int Count(const std::string& text) const {
        std::lock_guard lock(_mutex);
        int count = 0;
        for (const auto& line : _lines)
            if (line.text.find(text) != std::string::npos) ++count;
        return count;
    }

private:
    struct Line {
        Engine::LogLevel level;
        std::string text;
    };
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
    Engine::Rx::Subscription _observer;  // last: ends before the lines it writes to
};

// The source tree's built-in resources for every test of this program.
class SourceResources : public ::testing::Environment {
public:
    void SetUp() override { Engine::Resources::SetRoot(VELL_SOURCE_RESOURCES); }
};

}  // namespace Vell::Testing
