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
#include "support/LogCapture.h"

namespace Vell::Engine::Testing {

inline std::filesystem::path RenderData() { return std::filesystem::path(VELL_TEST_DATA) / "render"; }

class ScopedResourceRoot {
public:
    explicit ScopedResourceRoot(std::filesystem::path root) : _previous(Resources::Root()) { Resources::SetRoot(std::move(root)); }
    ~ScopedResourceRoot() { Resources::SetRoot(_previous); }

private:
    std::filesystem::path _previous;
};

using Vell::Testing::LogCapture;

}  // namespace Vell::Engine::Testing
