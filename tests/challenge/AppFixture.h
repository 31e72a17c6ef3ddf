#pragma once
// The real App over a temporary data folder, initialised from the built-in
// catalogue and user data.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>


#include "store/App.h"
#include "store/actions/ChallengeActions.h"
#include "support/TempFolder.h"

namespace Vell::Testing {

struct AppFixture {
    TempFolder data{"vell-challenge"};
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
