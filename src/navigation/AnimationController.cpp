/*
 * Turns camera focus requests from the event bus into camera moves played one after another. The
 * handler only queues a request; Update takes the front one when the task handle shows nothing
 * running, and the coroutine owns it from then on. A level pre-load stops just the running task,
 * so Update goes on with the rest of the queue.
 */
#include "navigation/AnimationController.h"

#include "content/utilities/CurveExtensions.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "services/events/EventController.h"

namespace Vell::GameControllers {

namespace {
// The factor is not clamped, so a curve that rises above 1 overshoots the target: from 2 to 6 at
// 1.5 gives 8.
float Lerp(float from, float to, float f) { return from + (to - from) * f; }
}  // namespace

void AnimationController::Awake() {
    Events::EventController* bus = Events::EventController::Instance(GetWorld());
    if (!bus) {
        Engine::Log::Warning("AnimationController: no event bus; camera focus requests will not arrive");
        return;
    }
    bus->SubscribeScoped(Events::EventDelegate<Events::SetCameraFocusPositionEvent>(
                             this, &AnimationController::OnSetCameraFocusPosition))
        .AddTo(Disposables());
    bus->SubscribeScoped(Events::EventDelegate<Events::LevelPreLoadEvent>(this, &AnimationController::OnLevelPreLoad))
        .AddTo(Disposables());
}

void AnimationController::OnSetCameraFocusPosition(Events::SetCameraFocusPositionEvent& e) {
    _cameraFocusEvents.push_back(e);
}

void AnimationController::OnLevelPreLoad(Events::LevelPreLoadEvent&) { StopTask(_animateCameraPosition); }

void AnimationController::Update() {
    if (_cameraFocusEvents.empty() || IsAnimating()) return;
    // The request is moved out first, because pop_front destroys the queued element.
    Events::SetCameraFocusPositionEvent request = std::move(_cameraFocusEvents.front());
    _cameraFocusEvents.pop_front();
    _animateCameraPosition = StartTask(AnimateCameraPosition(std::move(request)), "AnimateCameraPosition");
}

Camera2D* AnimationController::FindCamera() const {
    return _cameraFinder ? _cameraFinder() : Camera2D::Main(GetWorld());
}

// The request is taken by value so that it lives in the coroutine's frame; a reference to Update's
// local would dangle after the first wait.
Engine::Task AnimationController::AnimateCameraPosition(Events::SetCameraFocusPositionEvent request) {
    Engine::Weak<Camera2D> camera(FindCamera());
    if (!camera) co_return;
    const float length = ChallengeUtility::Extensions::Duration(request.PositionTimeCurve());
    // Start position and size are read once, so each frame blends from the same origin and not
    // from the last result. From x 2 to x 6, a curve value of 0.5 gives 4.
    const Events::Vector3 start = camera->Position();
    const float startSize = camera->orthographicSize;
    const Events::Vector3 target = request.TargetPosition();
    const auto& clock = GetWorld().Clock();
    float t = 0;
    while (t < length) {
        Camera2D* cam = camera.Get();
        if (!cam) co_return;  // the camera went with its scene
        const float f = request.PositionTimeCurve().Evaluate(t);
        cam->SetPosition({Lerp(start.x, target.x, f), Lerp(start.y, target.y, f), CameraDepth});
        if (request.Zoom() != KeepZoom) cam->orthographicSize = Lerp(startSize, request.Zoom(), f);
        t += static_cast<float>(clock.DeltaTime());
        co_await Engine::NextFrame{};
    }
}

}  // namespace Vell::GameControllers
