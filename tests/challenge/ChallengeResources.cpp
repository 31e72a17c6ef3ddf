// Every challenge test reads its scenes, templates and conversations from
// tests/data/challenge, and the app's own built-in resources after them.
#include <gtest/gtest.h>

#include "engine/storage/Resources.h"

namespace {

class ChallengeResources : public ::testing::Environment {
public:
    void SetUp() override {
        Vell::Engine::Resources::SetRoot(VELL_TEST_DATA "/challenge");
        Vell::Engine::Resources::AddRoot(VELL_SOURCE_RESOURCES);
    }
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new ChallengeResources);

}  // namespace
