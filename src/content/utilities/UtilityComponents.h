#pragma once
// Registers the utility components (TimedEvent, EaseMenu) with the
// component registry, so that scene files can name them. Call once at start,
// before the first scene loads; a second call does nothing.
namespace Vell::ChallengeUtility {

void RegisterUtilityComponents();

}  // namespace Vell::ChallengeUtility
