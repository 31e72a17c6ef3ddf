#pragma once
// Logs the app's life-cycle moments: "Controller was loaded" when it becomes
// active, "a" when the app gains or loses focus, "c" when it is paused or
// resumed and "b" when it quits. The program delivers the last three as the
// messages "OnApplicationFocus", "OnApplicationPause" (argument "true" or
// "false") and "OnApplicationQuit".
#include "engine/core/Component.h"

namespace Vell::GameControllers {

class ControllerLoader : public Engine::Component {
public:
    void OnApplicationFocus(bool hasFocus);
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

protected:
    void Awake() override;
    void OnEnable() override;
};

}  // namespace Vell::GameControllers
