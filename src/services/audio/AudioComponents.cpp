/*
 * Makes AudioController known to the component registry by name; a repeated call finds the name
 * and changes nothing.
 */
#include "services/audio/AudioComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "services/audio/AudioController.h"

namespace Vell::Controllers {

void RegisterAudioComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    if (registry.Find("AudioController")) return;
    registry.Register<AudioController>("AudioController");
}

}  // namespace Vell::Controllers
