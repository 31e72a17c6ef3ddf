#include "main/ComponentRegistration.h"

#include "engine/anim/AnimRegistration.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/text/TextRegistration.h"
#include "navigation/NavigationComponents.h"
#include "services/audio/AudioComponents.h"
#include "services/speech/SpeechComponents.h"

namespace Vell::Program {

void RegisterAllComponents() {
    Engine::RegisterUiComponents();
    Engine::RegisterTextComponents();
    Engine::RegisterAnimComponents();
    Controllers::RegisterAudioComponents();
    GameControllers::RegisterNavigationComponents();
    Controllers::RegisterSpeechComponents();
}

}  // namespace Vell::Program
