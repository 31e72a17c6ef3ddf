/*
 * Closes the notice by destroying the whole object that owns it.
 */
#include "content/download/ContentNotice.h"

#include "engine/core/World.h"

namespace Vell::GameControllers {

void ContentNotice::OKButtonCallback() { GetWorld().Destroy(&Owner()); }

}  // namespace Vell::GameControllers
