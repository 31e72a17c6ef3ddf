#pragma once
// Moves the main camera to requested focus points, one request at a time.
//
// SetCameraFocusPositionEvent requests are queued in arrival order. Each
// frame, when no animation runs, the oldest request starts: over the time
// of its curve's last key, the camera's position blends from where it was to
// the target by curve(t) (depth kept at -10) and, unless the requested zoom
// is -1, its orthographic size blends to the zoom. t starts at 0 and grows by
// the frame time (game clock). LevelPreLoadEvent stops the running animation;
// queued requests stay. A camera that disappears mid-animation ends it quietly.
// Subscribed to the bus from Awake until destroyed.
#include <deque>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "navigation/Camera2D.h"
#include "services/events/SceneEvents.h"

namespace Vell::GameControllers {

class AnimationController : public Engine::Component {
public:
    static constexpr float CameraDepth = -10.0f;
    static constexpr float KeepZoom = -1.0f;

    void OnSetCameraFocusPosition(Events::SetCameraFocusPositionEvent& e);
    void OnLevelPreLoad(Events::LevelPreLoadEvent& e);

    bool IsAnimating() const { return _animateCameraPosition.IsRunning(); }
    std::size_t QueuedRequests() const { return _cameraFocusEvents.size(); }

    // Where the camera comes from (default: Camera2D::Main of this world).
    void SetCameraFinder(std::function<Camera2D*()> finder) { _cameraFinder = std::move(finder); }

protected:
    void Awake() override;
    void Update() override;

private:
    Engine::Task AnimateCameraPosition(Events::SetCameraFocusPositionEvent request);
    Camera2D* FindCamera() const;

    Engine::TaskHandle _animateCameraPosition;
    std::deque<Events::SetCameraFocusPositionEvent> _cameraFocusEvents;
    std::function<Camera2D*()> _cameraFinder;
};

}  // namespace Vell::GameControllers
