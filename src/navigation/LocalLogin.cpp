/*
 * Two small components that read the store through the world's container and dispatch one action
 * each. The first logs the learner in when the container has no backend client; the second loads
 * the selected challenge again.
 */
#include "navigation/LocalLogin.h"

#include "backend/IBackendClient.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "navigation/MainInstaller.h"
#include "store/App.h"
#include "store/actions/LoginActions.h"
#include "store/thunks/ChallengeActionCreators.h"

namespace Vell::GameControllers {

void LocalLogin::Awake() {
    if (Owner().IsDestroyRequested()) return;
    const StartupOptions* options = GetWorld().Services().TryGet<StartupOptions>();
    // Missing options do not stop the log-in; only options that turn it off do.
    if (options && !options->LocalLoginWithoutBackend) return;
    Engine::Di::Container* container = MainInstaller::ProjectContainer(GetWorld());
    // The container has to be installed before this wakes, since without one the log-in is skipped
    // for good.
    if (!container || container->TryResolve<Backend::IBackendClient>()) return;
    auto* app = container->TryResolve<Store::App>();
    if (!app || !app->Store() || app->Store()->GetState().LoginData.IsLoggedIn) return;
    Engine::Log::Info("No backend client: the learner is logged in locally");
    app->Dispatch(Actions::ForceLoginAction(""));
}

void ChallengeRetry::Play() {
    Engine::Di::Container* container = MainInstaller::ProjectContainer(GetWorld());
    auto* app = container ? container->TryResolve<Store::App>() : nullptr;
    if (!app || !app->Store()) return;
    const auto& state = app->Store()->GetState();
    const DataContainers::Challenge* challenge = state.Challenges.Find(state.SelectedChallenge);
    // Find gives null when the selected id matches no challenge, so nothing is dispatched.
    if (!challenge) {
        Engine::Log::Error("ChallengeRetry: no challenge selected to play again");
        return;
    }
    app->Dispatch(Actions::ChallengeActionCreators::CreateLoadChallengeAction(*challenge));
}

}  // namespace Vell::GameControllers
