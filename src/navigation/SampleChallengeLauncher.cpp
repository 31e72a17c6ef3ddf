/*
 * Offers one catalogue challenge from the first scene. Start writes its name and progress to the
 * label and may open it unasked; Play does the opening, both for Start and for a button. A flag in
 * the world's services, shared by the launchers of that world, keeps the unasked opening from
 * happening again when the scene comes back.
 */
#include "navigation/SampleChallengeLauncher.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "navigation/MainInstaller.h"
#include "store/App.h"
#include "store/thunks/ChallengeActionCreators.h"

namespace Vell::GameControllers {
namespace {

// Whether a launcher of this world has opened its challenge (kept in the world's services).
struct SampleChallengeRun {
    // Kept outside the component, because a launcher's own field would be lost with its scene.
    bool Opened = false;
};

// Null when no container is installed or it has no App; both callers check for this.
Store::App* FindApp(Engine::World& world) {
    Engine::Di::Container* container = MainInstaller::ProjectContainer(world);
    return container ? container->TryResolve<Store::App>() : nullptr;
}

}  // namespace

void SampleChallengeLauncher::Start() {
    Store::App* app = FindApp(GetWorld());
    if (!app || !app->Store()) {
        Engine::Log::Error("SampleChallengeLauncher: the app store is not available");
        return;
    }
    const Store::State& state = app->Store()->GetState();
    const DataContainers::Challenge* challenge = state.Challenges.Find(_challengeId);
    if (_progressLabel && challenge) {
        // Progress is a fraction, rounded to the nearest whole percent: 0.666 gives 66.6 and shows
        // as 67, where a plain cast would show 66.
        int percent = static_cast<int>(std::lround(state.UserData.GetLevelProgress(_challengeId) * 100));
        _progressLabel->SetText(challenge->ChallengeName() + "<br><color=#5C6B7A>" + std::to_string(percent) +
                                "% complete</color>");
    }
    // A run that began on a challenge scene (vell --scene) has had its first start there.
    if (_openOnFirstStart && !GetWorld().Services().GetOrEmplace<SampleChallengeRun>().Opened && state.SelectedChallenge < 0) Play();
}

void SampleChallengeLauncher::Play() {
    Store::App* app = FindApp(GetWorld());
    if (!app || !app->Store()) return;
    const DataContainers::Challenge* challenge = app->Store()->GetState().Challenges.Find(_challengeId);
    if (!challenge) {
        Engine::Log::Error("SampleChallengeLauncher: no challenge " + std::to_string(_challengeId) + " in the catalogue");
        return;
    }
    // Set only once the challenge is found, so a failed attempt leaves the first start open. It is
    // set before the dispatch, so whatever the dispatch sets off already sees it.
    GetWorld().Services().GetOrEmplace<SampleChallengeRun>().Opened = true;
    app->Dispatch(Actions::ChallengeActionCreators::CreateLoadChallengeAction(*challenge));
}

}  // namespace Vell::GameControllers
