/*
 * Binds the names used in scene files to members of the utility components. The strings are the
 * keys, so renaming a C++ member leaves scenes working while changing a string does not.
 */
#include "content/utilities/UtilityComponents.h"

#include "content/utilities/EaseMenu.h"
#include "content/utilities/TimedEvent.h"
#include "engine/core/ComponentRegistry.h"

namespace Vell::ChallengeUtility {

void RegisterUtilityComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    // Each type has its own check, so one that is already registered keeps its entry while the
    // other can still be added.
    if (!registry.Find("TimedEvent")) {
        registry.Register<TimedEvent>("TimedEvent")
            .Field("_frequency", &TimedEvent::_frequency)
            .Field("_repeat", &TimedEvent::_repeat)
            .Field("_tickOnStart", &TimedEvent::_tickOnStart)
            .Field("_onTick", &TimedEvent::_onTick)
            .Method("Tick", &TimedEvent::Tick);
    }
    // StartEase and ReverseEase are registered by name beside the fields.
    if (!registry.Find("EaseMenu")) {
        registry.Register<UI::EaseMenu>("EaseMenu")
            .Field("EaseAxis", &UI::EaseMenu::EaseAxis)
            .Field("distance", &UI::EaseMenu::distance)
            .Field("duration", &UI::EaseMenu::duration)
            .Field("EaseType", &UI::EaseMenu::EaseType)
            .Field("PlayOnStart", &UI::EaseMenu::PlayOnStart)
            .Field("startDelay", &UI::EaseMenu::startDelay)
            .Method("StartEase", &UI::EaseMenu::StartEase)
            .Method("ReverseEase", &UI::EaseMenu::ReverseEase);
    }
}

}  // namespace Vell::ChallengeUtility
