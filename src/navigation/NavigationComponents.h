#pragma once
// Registers the start-up components with the component registry, so that
// scene files can name them: GameController, MainInstaller,
// AnimationController, ControllerLoader, GeneralCreationManager,
// EventController (the bus host), Camera2D, SceneManager, LoadScene, the
// transitions, LocalLogin and ChallengeRetry, together with the utility
// components (TimedEvent, EaseMenu) and the persistence ones
// (GameDataManager). Also lets EventController::Instance() find the bus host
// among the loaded objects of World::Current(). Call once at start, before
// the first scene loads.
namespace Vell::GameControllers {

void RegisterNavigationComponents();

}  // namespace Vell::GameControllers
