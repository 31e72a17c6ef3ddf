#pragma once
// Robert Penner's easing equations on a normalised time t in [0, 1]
// (values outside are clamped). Every function maps 0 to 0 and 1 to 1;
// the back equations overshoot in between.
#include <optional>
#include <string_view>

namespace Vell::Engine {

enum class EaseType {
    Linear,
    QuadIn, QuadOut, QuadInOut,
    CubicIn, CubicOut, CubicInOut,
    SineIn, SineOut, SineInOut,
    ExpoIn, ExpoOut, ExpoInOut,
    BackIn, BackOut, BackInOut,
};

using EaseFunction = float (*)(float t);

namespace Easing {

float Linear(float t);
float QuadIn(float t);
float QuadOut(float t);
float QuadInOut(float t);
float CubicIn(float t);
float CubicOut(float t);
float CubicInOut(float t);
float SineIn(float t);
float SineOut(float t);
float SineInOut(float t);
float ExpoIn(float t);
float ExpoOut(float t);
float ExpoInOut(float t);
float BackIn(float t);
float BackOut(float t);
float BackInOut(float t);

EaseFunction Function(EaseType type);
float Evaluate(EaseType type, float t);

// Penner's own form: time t of duration d, start value b, change c.
// A duration of 0 or less gives the end value b + c.
float Ease(EaseType type, float t, float b, float c, float d);

}  // namespace Easing

// Names as written in scene files: "Linear", "QuadIn", ..., "BackInOut".
const char* ToString(EaseType type);
std::optional<EaseType> ParseEaseType(std::string_view name);

}  // namespace Vell::Engine
