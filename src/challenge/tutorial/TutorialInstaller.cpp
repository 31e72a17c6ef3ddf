/*
 * Looks up the shared services in the world's container once and keeps plain pointers to them,
 * which TutorialController reads in its Start.
 */
#include "challenge/tutorial/TutorialInstaller.h"

#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "engine/storage/Preferences.h"
#include "persistence/GameDataManager.h"
#include "store/App.h"

namespace Vell::ChallengeControllers {

void TutorialInstaller::InstallBindings() {
    if (_installed) return;
    // Set before the lookup, so a missing container is logged once and not retried; the service
    // pointers then stay null.
    _installed = true;
    auto* container = GetWorld().Services().TryGet<Engine::Di::Container>();
    if (!container) {
        Engine::Log::Error("TutorialInstaller: no container; the tutorial runs without the app's services");
        return;
    }
    _app = container->TryResolve<Store::App>();
    _preferences = container->TryResolve<Engine::Preferences>();
    _gameDataManager = container->TryResolve<GameControllers::GameDataManager>();
}

}  // namespace Vell::ChallengeControllers
