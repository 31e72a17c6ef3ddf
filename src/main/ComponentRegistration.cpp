#include "main/ComponentRegistration.h"

#include "services/audio/AudioComponents.h"

namespace Vell::Program {

void RegisterAllComponents() { Controllers::RegisterAudioComponents(); }

}  // namespace Vell::Program
