#include "backend/BackendComponents.h"

#include "backend/BackendConnectionHandler.h"
#include "engine/core/ComponentRegistry.h"

namespace Vell::Backend {

void RegisterBackendComponents() {
    Engine::ComponentRegistry::Instance().Register<BackendConnectionHandler>("BackendConnectionHandler");
}

}  // namespace Vell::Backend
