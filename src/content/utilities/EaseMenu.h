#pragma once
// The panel slider: a component on a UI panel that slides the panel on and
// off the screen by moving its anchors, with Penner's exponential ease.
//
// Editor values: "EaseAxis" (0 X, 1 Y), "distance" (anchor units: fractions
// of the parent's size; the sign gives the direction), "duration" (seconds of
// game time), "EaseType" (0 in, 1 out, 2 in and out), "PlayOnStart" and
// "startDelay" (seconds).
//
// The rest position is the panel's anchors when the component wakes.
// StartEase slides from rest to rest + distance; ReverseEase stops a running
// slide and slides from rest + distance back to rest with the opposite curve
// (in <-> out; in-and-out slides out with in). A Y-axis slider first sets
// distance to the panel's height over its parent's height (layout
// rectangles of the UI layer), keeping the sign.
#include "engine/core/Component.h"
#include "engine/core/Types.h"

namespace Vell::UI {

class EaseMenu : public Engine::Component {
public:
    enum class Axis { X = 0, Y = 1 };
    enum class Ease { EaseIn = 0, EaseOut = 1, EaseInOut = 2 };

    void StartEase();
    void ReverseEase();
    bool IsEasing() const;
    bool OnScreen() const { return onScreen; }

    // The eased fraction (0..1) of a slide at normalised time t for a curve.
    static float Evaluate(Ease ease, float t);
    // The curve a slide out uses for a slider configured with ease.
    static Ease Opposite(Ease ease);

    Axis EaseAxis = Axis::X;
    float distance = 1.0f;
    float duration = 0.5f;
    Ease EaseType = Ease::EaseOut;
    bool PlayOnStart = false;
    float startDelay = 0.0f;

protected:
    void Awake() override;
    void Start() override;

private:
    Engine::Task Slide(float from, float to, Ease ease);
    Engine::Task PlayAfterDelay();
    void SetOffset(float offset);
    void FitDistanceToHeight();

    Engine::Vector2 _restAnchorMin;
    Engine::Vector2 _restAnchorMax;
    Engine::TaskHandle _slide;
    bool onScreen = false;
};

}  // namespace Vell::UI
