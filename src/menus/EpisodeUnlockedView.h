#pragma once
// The OK button of the "EpisodeUnlocked" scene: back to the main menu
// ("Start") through the LoadScene component on the same object (or the
// first one in the scene).
#include "engine/core/Component.h"

namespace Vell::UI {

class EpisodeUnlockedView : public Engine::Component {
public:
    void OKButtonCallback();
};

}  // namespace Vell::UI
