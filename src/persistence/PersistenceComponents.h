#pragma once
// Registers the persistence components (GameDataManager) with the component
// registry, so that scene files can name them. Call once at start.
namespace Vell::GameControllers {

void RegisterPersistenceComponents();

}  // namespace Vell::GameControllers
