#pragma once
namespace Vell::Backend {
// Registers BackendConnectionHandler with the component registry.
void RegisterBackendComponents();
}  // namespace Vell::Backend
