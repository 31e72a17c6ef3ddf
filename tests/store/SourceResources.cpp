// Every store test reads the built-in resources of the source tree unless it
// points the root elsewhere for itself.
#include <gtest/gtest.h>

#include "engine/storage/Resources.h"

namespace {

class SourceResources : public ::testing::Environment {
public:
    void SetUp() override { Vell::Engine::Resources::SetRoot(VELL_SOURCE_RESOURCES); }
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new SourceResources);

}  // namespace
