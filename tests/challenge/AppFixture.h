#pragma once
// The real App over a temporary data folder, initialised from the built-in
// catalogue and user data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "store/App.h"
#include "store/actions/ChallengeActions.h"

namespace Vell::Testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vell-challenge-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        _path = made ? made : pattern;
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

struct AppFixture {
    TempFolder data;
    Store::App app{{}, {.DataFolder = data.Path()}};

    AppFixture() { app.Initialize(); }
    const Store::State& State() { return app.Store()->GetState(); }
    // Test set-up writes into the state outside a dispatch, the way the app's direct writes do.
    Store::State& MutableState() { return app.Store()->MutableStateForDirectWrite(); }
    // The challenge being played and its difficulty, as the load-challenge thunk sets them.
    void SetDifficulty(int level, int challengeId = 1) {
        app.Dispatch(Actions::SetCurrentChallengeAction(challengeId, level));
    }
};

}  // namespace Vell::Testing
