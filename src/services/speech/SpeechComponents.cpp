/*
 * Registers two speech components and their fields with the shared component registry. Each name
 * is looked up first, so a repeated call leaves an existing registration as it is.
 */
#include "services/speech/SpeechComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/InputField.h"
#include "services/speech/SpeechController.h"
#include "services/speech/SpeechTester.h"

namespace Vell::Controllers {

void RegisterSpeechComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    if (!registry.Find("SpeechController")) {
        registry.Register<SpeechController>("SpeechController")
            .Field("_debugSpeechTester", &SpeechController::_debugSpeechTester);
    }
    if (!registry.Find("SpeechTester")) {
        registry.Register<SpeechTester>("SpeechTester").Field("_inputField", &SpeechTester::_inputField);
    }
}

}  // namespace Vell::Controllers
