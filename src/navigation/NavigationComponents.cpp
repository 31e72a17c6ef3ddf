/*
 * Ties the names used in scene files to component classes, their loadable fields and their
 * callable methods. The strings are the contract with the scene data: a class or member can be
 * renamed in code while its string stays, but a changed string breaks the scenes that use it. The
 * same call passes on to the registrations of the download, utility and persistence components,
 * and tells the event controller how to find its bus.
 */
#include "navigation/NavigationComponents.h"

#include "persistence/PersistenceComponents.h"
#include "content/utilities/UtilityComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "navigation/AnimationController.h"
#include "navigation/Camera2D.h"
#include "navigation/ControllerLoader.h"
#include "navigation/EventBusHost.h"
#include "navigation/GameController.h"
#include "navigation/GeneralCreationManager.h"
#include "navigation/MainInstaller.h"
#include "navigation/LocalLogin.h"
#include "navigation/LoadScene.h"
#include "navigation/SceneManager.h"
#include "navigation/Transition.h"
#include "engine/ui/Button.h"
#include "engine/ui/text/RichTextLabel.h"
#include "navigation/UpdateContentPanelView.h"
#include "content/download/ContentDownloadComponents.h"

namespace Vell::GameControllers {

void RegisterNavigationComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<GameController>("GameController");
    // A field has to be listed here to be filled from a scene; MainInstaller hands this path to
    // the challenge button factory.
    registry.Register<MainInstaller>("MainInstaller")
        .Field("_challengeButtonTemplate", &MainInstaller::_challengeButtonTemplate);
    registry.Register<AnimationController>("AnimationController");
    // The three application callbacks are registered as methods so that they can be called by
    // name.
    registry.Register<ControllerLoader>("ControllerLoader")
        .Method("OnApplicationFocus", &ControllerLoader::OnApplicationFocus)
        .Method("OnApplicationPause", &ControllerLoader::OnApplicationPause)
        .Method("OnApplicationQuit", &ControllerLoader::OnApplicationQuit);
    registry.Register<GeneralCreationManager>("GeneralCreationManager");
    // The scene name differs from the class: scenes say EventController and get the EventBusHost
    // component.
    registry.Register<EventBusHost>("EventController");
    registry.Register<SceneManager>("SceneManager");
    // OnLoadScene is overloaded, so each cast picks one version. The version without an argument
    // uses the scene's own _sceneID; the one taking a scene name is registered under a separate
    // name, OnLoadSceneNamed.
    registry.Register<LoadScene>("LoadScene")
        .Field("_sceneID", &LoadScene::_sceneID)
        .Field("_sceneTransition", &LoadScene::_sceneTransition)
        .Method("OnLoadScene", static_cast<void (LoadScene::*)()>(&LoadScene::OnLoadScene))
        .Method("OnLoadSceneNamed", static_cast<void (LoadScene::*)(const std::string&)>(&LoadScene::OnLoadScene));
    // _transitionState is named through Transition, the base class, and is listed again for
    // AnimatedTransition below. Another kind of transition would need its own line for it too.
    registry.Register<TweenedTransition>("TweenedTransition")
        .Field("_transitionState", &Transition::_transitionState)
        .Field("_transitionInTween", &TweenedTransition::_transitionInTween)
        .Field("_transitionOutTween", &TweenedTransition::_transitionOutTween)
        .Field("_cg", &TweenedTransition::_cg);
    // The two completion methods are registered by name beside the animator, so they can be called
    // from outside the code. Renaming either string cuts that link.
    registry.Register<AnimatedTransition>("AnimatedTransition")
        .Field("_transitionState", &Transition::_transitionState)
        .Field("_animator", &AnimatedTransition::_animator)
        .Method("OnTransitionInCompleted", &AnimatedTransition::OnTransitionInCompleted)
        .Method("OnTransitionOutCompleted", &AnimatedTransition::OnTransitionOutCompleted)
        .Method("SetTransitionStateID", &AnimatedTransition::SetTransitionStateID);
    registry.Register<LocalLogin>("LocalLogin");
    using P = UpdateContentPanelView;
    registry.Register<P>("UpdateContentPanelView")
        .Field("_updatePanelOKButton", &P::_updatePanelOKButton)
        .Field("_updatePanelCancelButton", &P::_updatePanelCancelButton)
        .Field("_statusText", &P::_statusText)
        .Field("_percentageCompleteText", &P::_percentageCompleteText)
        .Field("_loadScene", &P::_loadScene)
        .Field("_panel", &P::_panel)
        .Method("UpdateContentBtnCallback", &P::UpdateContentBtnCallback)
        .Method("ClearContentBtnCallback", &P::ClearContentBtnCallback)
        .Method("OKButtonCallback", &P::OKButtonCallback)
        .Method("CancelButtonCallback", &P::CancelButtonCallback);
    RegisterContentDownloadComponents();
    registry.Register<ChallengeRetry>("ChallengeRetry").Method("Play", &ChallengeRetry::Play);
    // The field names carry no leading underscore here, unlike those of the other components, and
    // must match the scene data exactly.
    registry.Register<Camera2D>("Camera2D")
        .Field("x", &Camera2D::x)
        .Field("y", &Camera2D::y)
        .Field("z", &Camera2D::z)
        .Field("orthographicSize", &Camera2D::orthographicSize);
    ChallengeUtility::RegisterUtilityComponents();
    RegisterPersistenceComponents();
    // Stores a function, not a bus, so this can run before any bus host exists; the search happens
    // when an instance is asked for.
    Events::EventController::SetInstanceFinder(&EventBusHost::FindBus);
}

}  // namespace Vell::GameControllers
