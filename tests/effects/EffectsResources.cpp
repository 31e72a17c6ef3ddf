// The effects tests read their templates from tests/data/effects, then the app's resources.
#include <gtest/gtest.h>

#include "engine/storage/Resources.h"

namespace {

class EffectsResources : public ::testing::Environment {
public:
    void SetUp() override {
        Vell::Engine::Resources::SetRoot(VELL_TEST_DATA "/effects");
        Vell::Engine::Resources::AddRoot(VELL_SOURCE_RESOURCES);
    }
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new EffectsResources);

}  // namespace
