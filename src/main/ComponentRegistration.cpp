#include "main/ComponentRegistration.h"

#include "engine/ui/UiRegistration.h"
#include "services/audio/AudioComponents.h"

namespace Vell::Program {

void RegisterAllComponents() {
    Engine::RegisterUiComponents();
    Controllers::RegisterAudioComponents();
}

}  // namespace Vell::Program
