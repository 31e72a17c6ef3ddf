#pragma once
// Listens for ReviewOverlayEvent while it exists and takes no action on it
// (kept for the scenes that carry it).
#include "engine/core/Component.h"
#include "services/events/SceneEvents.h"

namespace Vell::GameControllers {

class GeneralCreationManager : public Engine::Component {
public:
    void OnReviewOverlay(Events::ReviewOverlayEvent& e);

protected:
    void Awake() override;
};

}  // namespace Vell::GameControllers
