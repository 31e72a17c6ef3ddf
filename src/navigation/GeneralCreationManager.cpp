/*
 * Subscribes an empty handler to the review overlay event. The subscription is held in the
 * component's disposables, and without a bus none is made.
 */
#include "navigation/GeneralCreationManager.h"

#include "services/events/EventController.h"

namespace Vell::GameControllers {

void GeneralCreationManager::Awake() {
    if (Events::EventController* bus = Events::EventController::Instance(GetWorld())) {
        bus->SubscribeScoped(
               Events::EventDelegate<Events::ReviewOverlayEvent>(this, &GeneralCreationManager::OnReviewOverlay))
            .AddTo(Disposables());
    }
}

void GeneralCreationManager::OnReviewOverlay(Events::ReviewOverlayEvent&) {}

}  // namespace Vell::GameControllers
