#include "main/ComponentRegistration.h"

#include "engine/ui/UiRegistration.h"
#include "engine/ui/text/TextRegistration.h"
#include "services/audio/AudioComponents.h"

namespace Vell::Program {

void RegisterAllComponents() {
    Engine::RegisterUiComponents();
    Engine::RegisterTextComponents();
    Controllers::RegisterAudioComponents();
}

}  // namespace Vell::Program
