/*
 * Makes the backend components known to the registry by name, and exposes three report manager
 * members as named fields.
 */
#include "backend/BackendComponents.h"

#include "backend/BackendConnectionHandler.h"
#include "backend/UserReportingManager.h"
#include "engine/core/ComponentRegistry.h"

namespace Vell::Backend {

void RegisterBackendComponents() {
    Engine::ComponentRegistry::Instance().Register<BackendConnectionHandler>("BackendConnectionHandler");
    // The strings are the lookup names, so renaming a member in code need not change its
    // registered name.
    Engine::ComponentRegistry::Instance()
        .Register<UserReportingManager>("UserReportingManager")
        .Field("IsInSilentMode", &UserReportingManager::IsInSilentMode)
        .Field("IsSelfReporting", &UserReportingManager::IsSelfReporting)
        .Field("SendEventsToAnalytics", &UserReportingManager::SendEventsToAnalytics);
}

}  // namespace Vell::Backend
