#pragma once
// Shared set-up of the navigation tests: component registration, resource
// roots (the built-in resources of the source tree and the pictures the build makes), a temporary data folder
// and log capture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "backend/BackendComponents.h"
#include "engine/anim/AnimRegistration.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/storage/Resources.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/text/TextRegistration.h"
#include "menus/MenuRegistration.h"
#include "navigation/NavigationComponents.h"
#include "services/audio/AudioComponents.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace Vell::Testing {

constexpr double kFrame = 1.0 / 60.0;

inline void RegisterForTests() {
    static const bool once = [] {
        GameControllers::RegisterNavigationComponents();
        Backend::RegisterBackendComponents();  // on the first scene's Game Controller
        Controllers::RegisterAudioComponents();
        Engine::RegisterUiComponents();  // the first scene has its own screen
        Engine::RegisterTextComponents();
        Engine::RegisterAnimComponents();
        UI::RegisterMenuComponents();  // the first scene is the main menu
        return true;
    }();
    (void)once;
    Engine::Resources::SetRoot(VELL_SOURCE_RESOURCES);
    Engine::Resources::AddRoot(VELL_GENERATED_RESOURCES);
}

using TempDir = TempFolder;
using LogRecorder = LogCapture;

}  // namespace Vell::Testing
