#pragma once
namespace Vell::GameControllers {
// Registers the download manager, the package scene loader and the content
// notice with the component registry (idempotent).
void RegisterContentDownloadComponents();
}  // namespace Vell::GameControllers
