/*
 * Callers in one world share a single object through its services.
 */
#include "engine/core/ApplicationEvents.h"

#include "engine/core/World.h"

namespace Vell::Engine {

ApplicationEvents& ApplicationEvents::Of(World& world) { return world.Services().GetOrEmplace<ApplicationEvents>(); }

}  // namespace Vell::Engine
