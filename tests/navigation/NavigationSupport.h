#pragma once
// Shared set-up of the navigation tests: component registration, resource
// roots (the built-in resources of the source tree and the pictures the build makes), a temporary data folder
// and log capture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/AnimRegistration.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/storage/Resources.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/text/TextRegistration.h"
#include "menus/MenuRegistration.h"
#include "navigation/NavigationComponents.h"
#include "services/audio/AudioComponents.h"

namespace Vell::Testing {

constexpr double kFrame = 1.0 / 60.0;

inline void RegisterForTests() {
    static const bool once = [] {
        GameControllers::RegisterNavigationComponents();
        Controllers::RegisterAudioComponents();
        Engine::RegisterUiComponents();  // the first scene has its own screen
        Engine::RegisterTextComponents();
        Engine::RegisterAnimComponents();
        UI::RegisterMenuComponents();  // the first scene is the main menu
        return true;
    }();
    (void)once;
    Engine::Resources::SetRoot(VELL_SOURCE_RESOURCES);
    Engine::Resources::AddRoot(VELL_GENERATED_RESOURCES);
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vell-nav-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        _path = made ? made : pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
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

class LogRecorder {
public:
    LogRecorder() {
        _observer = Engine::Log::AddObserver([this](Engine::LogLevel, std::string_view line) {
            std::lock_guard lock(_mutex);
            _lines.emplace_back(line);
        });
    }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    int Count(const std::string& text) const {
        int count = 0;
        for (const auto& line : Lines())
            if (line == text) ++count;
        return count;
    }
    bool Contains(const std::string& text) const {
        for (const auto& line : Lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
    Engine::Rx::Subscription _observer;  // last: ends before the lines it writes to
};

}  // namespace Vell::Testing
