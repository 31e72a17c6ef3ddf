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
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace Vell::Testing {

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
