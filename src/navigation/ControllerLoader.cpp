/*
 * Logs life-cycle moments, which arrive as named messages whose handlers are registered in Awake.
 * The text argument is turned into a bool by comparing it with "true", so any other text counts as
 * false; the handlers ignore the bool and log the same line either way.
 */
#include "navigation/ControllerLoader.h"

#include "engine/log/Log.h"

namespace Vell::GameControllers {

void ControllerLoader::Awake() {
    RegisterMessage("OnApplicationFocus", [this](const std::string& value) { OnApplicationFocus(value == "true"); });
    RegisterMessage("OnApplicationPause", [this](const std::string& value) { OnApplicationPause(value == "true"); });
    RegisterMessage("OnApplicationQuit", [this](const std::string&) { OnApplicationQuit(); });
}

void ControllerLoader::OnEnable() { Engine::Log::Info("Controller was loaded"); }

void ControllerLoader::OnApplicationFocus(bool) { Engine::Log::Info("a"); }

void ControllerLoader::OnApplicationPause(bool) { Engine::Log::Info("c"); }

void ControllerLoader::OnApplicationQuit() { Engine::Log::Info("b"); }

}  // namespace Vell::GameControllers
