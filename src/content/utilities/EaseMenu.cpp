/*
 * Slides a panel by adding one offset to both of its anchors on the chosen axis. Awake records the
 * rest anchors; StartEase and ReverseEase each stop the current slide and start a Slide task,
 * which writes an offset through SetOffset every frame. Offsets are added to the rest anchors, not
 * to the current ones, so they never accumulate, but Awake has to run before the first slide.
 */
#include "content/utilities/EaseMenu.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/tween/Easing.h"
#include "engine/ui/RectLayout.h"

namespace Vell::UI {

float EaseMenu::Evaluate(Ease ease, float t) {
    switch (ease) {
        case Ease::EaseIn: return Engine::Easing::ExpoIn(t);
        case Ease::EaseOut: return Engine::Easing::ExpoOut(t);
        case Ease::EaseInOut: return Engine::Easing::ExpoInOut(t);
    }
    return t;
}

EaseMenu::Ease EaseMenu::Opposite(Ease ease) { return ease == Ease::EaseIn ? Ease::EaseOut : Ease::EaseIn; }

void EaseMenu::Awake() {
    _restAnchorMin = Owner().Rect().anchorMin;
    _restAnchorMax = Owner().Rect().anchorMax;
}

void EaseMenu::Start() {
    if (PlayOnStart) StartTask(PlayAfterDelay(), "EaseMenu.PlayOnStart");
}

Engine::Task EaseMenu::PlayAfterDelay() {
    if (startDelay > 0) co_await Engine::WaitForSeconds{startDelay};
    StartEase();
}

void EaseMenu::FitDistanceToHeight() {
    const Engine::GameObject* parent = Owner().Parent();
    const float parentHeight = parent ? Engine::ResolvePlacement(*parent).local.height : 0.0f;
    if (parentHeight <= 0.0f) {
        Engine::Log::Warning("EaseMenu on " + Owner().Path() + ": the parent has no height; distance kept at " +
                             std::to_string(distance));
        return;
    }
    // A panel 300 high in a parent 1200 high gives 0.25, so a distance of -1 becomes -0.25. The
    // result overwrites distance, and ReverseEase later starts from it.
    const float fitted = Engine::ResolvePlacement(Owner()).local.height / parentHeight;
    distance = std::copysign(std::fabs(fitted), distance);
}

void EaseMenu::StartEase() {
    if (EaseAxis == Axis::Y) FitDistanceToHeight();
    StopTask(_slide);
    // Changes as the slide begins, so OnScreen() tells the direction last asked for, not whether
    // the panel has arrived.
    onScreen = true;
    _slide = StartTask(Slide(0.0f, distance, EaseType), "EaseMenu.Slide");
}

void EaseMenu::ReverseEase() {
    StopTask(_slide);
    onScreen = false;
    _slide = StartTask(Slide(distance, 0.0f, Opposite(EaseType)), "EaseMenu.Slide");
}

bool EaseMenu::IsEasing() const { return _slide.IsRunning(); }

void EaseMenu::SetOffset(float offset) {
    auto& rect = Owner().Rect();
    rect.anchorMin = _restAnchorMin;
    rect.anchorMax = _restAnchorMax;
    if (EaseAxis == Axis::X) {
        rect.anchorMin.x += offset;
        rect.anchorMax.x += offset;
    } else {
        rect.anchorMin.y += offset;
        rect.anchorMax.y += offset;
    }
}

Engine::Task EaseMenu::Slide(float from, float to, Ease ease) {
    const auto& clock = GetWorld().Clock();
    double elapsed = 0;
    // The margin keeps a sum of frame times that lands a hair short of duration from costing
    // another frame. A duration of 0 skips the loop, and with it the division.
    while (elapsed < duration - 1e-6) {
        const float t = static_cast<float>(elapsed / duration);
        SetOffset(from + (to - from) * Evaluate(ease, t));
        co_await Engine::NextFrame{};
        elapsed += clock.DeltaTime();
    }
    // Inside the loop t stays below 1, so the exact end position is set here.
    SetOffset(to);
}

}  // namespace Vell::UI
