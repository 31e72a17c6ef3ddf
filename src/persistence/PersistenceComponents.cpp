/*
 * Binds the string "GameDataManager" to its class in the shared component registry.
 */
#include "persistence/PersistenceComponents.h"

#include "persistence/GameDataManager.h"
#include "engine/core/ComponentRegistry.h"

namespace Vell::GameControllers {

void RegisterPersistenceComponents() {
    Engine::ComponentRegistry::Instance().Register<GameDataManager>("GameDataManager");
}

}  // namespace Vell::GameControllers
