#pragma once
// The notice shown over the menu when a downloaded challenge could not be
// opened; OK removes it.
#include "engine/core/Component.h"

namespace Vell::GameControllers {

class ContentNotice : public Engine::Component {
public:
    void OKButtonCallback();
};

}  // namespace Vell::GameControllers
