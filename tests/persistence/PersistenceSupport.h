#pragma once
// Temporary folders, file helpers, fixtures and log capture for the persistence tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/log/Log.h"
#include "engine/storage/Resources.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace Vell::Testing {

using Folder = TempFolder;

inline std::string ReadText(const std::filesystem::path& path) { return ReadFile(path); }
inline void WriteText(const std::filesystem::path& path, const std::string& text) { WriteFile(path, text); }

inline std::filesystem::path Fixture(const std::string& name) {
    return std::filesystem::path(VELL_TEST_DATA) / "persistence" / name;
}

using Captured = LogCapture;

// The source tree's built-in resources for every test of this program.
class SourceResources : public ::testing::Environment {
public:
    void SetUp() override { Engine::Resources::SetRoot(VELL_SOURCE_RESOURCES); }
};

}  // namespace Vell::Testing
