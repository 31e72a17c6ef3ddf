#include "navigation/SampleChallengeLauncher.h"

#include <cmath>

#include "engine/log/Log.h"
#include "navigation/MainInstaller.h"
#include "store/App.h"
#include "store/thunks/ChallengeActionCreators.h"

namespace Vell::GameControllers {
namespace {

bool gOpenedThisRun = false;

Store::App* FindApp() {
    Engine::Di::Container* container = MainInstaller::ProjectContainer();
    return container ? container->TryResolve<Store::App>() : nullptr;
}

}  // namespace

void SampleChallengeLauncher::Start() {
    Store::App* app = FindApp();
    if (!app || !app->Store()) {
        Engine::Log::Error("SampleChallengeLauncher: the app store is not available");
        return;
    }
    const Store::State& state = app->Store()->GetState();
    const DataContainers::Challenge* challenge = state.Challenges.Find(_challengeId);
    if (_progressLabel && challenge) {
        int percent = static_cast<int>(std::lround(state.UserData.GetLevelProgress(_challengeId) * 100));
        _progressLabel->SetText(challenge->ChallengeName() + "<br><color=#5C6B7A>" + std::to_string(percent) +
                                "% complete</color>");
    }
    // A run that began on a challenge scene (vell --scene) has had its first start there.
    if (_openOnFirstStart && !gOpenedThisRun && state.SelectedChallenge < 0) Play();
}

void SampleChallengeLauncher::Play() {
    Store::App* app = FindApp();
    if (!app || !app->Store()) return;
    const DataContainers::Challenge* challenge = app->Store()->GetState().Challenges.Find(_challengeId);
    if (!challenge) {
        Engine::Log::Error("SampleChallengeLauncher: no challenge " + std::to_string(_challengeId) + " in the catalogue");
        return;
    }
    gOpenedThisRun = true;
    app->Dispatch(Actions::ChallengeActionCreators::CreateLoadChallengeAction(*challenge));
}

}  // namespace Vell::GameControllers
