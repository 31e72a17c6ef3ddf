/*
 * Computes easing curves and looks them up by type or by name. Each equation clamps its input
 * first, so callers may pass times outside 0 to 1. The Entries table ties every EaseType to its
 * name and function; Function, Evaluate, ToString and ParseEaseType all read it, which keeps names
 * and behaviour in step. Ease adds the scaling from a start value, change and duration.
 */
#include "engine/tween/Easing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace Vell::Engine {
namespace {

constexpr float BackOvershoot = 1.70158f;
constexpr float HalfPi = std::numbers::pi_v<float> / 2;

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

struct EaseEntry {
    EaseType type;
    const char* name;
    EaseFunction function;
};

// A new EaseType needs a row here and a larger array size. Without a row its name cannot be
// parsed, and Entry falls back to the first row, Linear.
constexpr std::array<EaseEntry, 16> Entries{{
    {EaseType::Linear, "Linear", Easing::Linear},
    {EaseType::QuadIn, "QuadIn", Easing::QuadIn},
    {EaseType::QuadOut, "QuadOut", Easing::QuadOut},
    {EaseType::QuadInOut, "QuadInOut", Easing::QuadInOut},
    {EaseType::CubicIn, "CubicIn", Easing::CubicIn},
    {EaseType::CubicOut, "CubicOut", Easing::CubicOut},
    {EaseType::CubicInOut, "CubicInOut", Easing::CubicInOut},
    {EaseType::SineIn, "SineIn", Easing::SineIn},
    {EaseType::SineOut, "SineOut", Easing::SineOut},
    {EaseType::SineInOut, "SineInOut", Easing::SineInOut},
    {EaseType::ExpoIn, "ExpoIn", Easing::ExpoIn},
    {EaseType::ExpoOut, "ExpoOut", Easing::ExpoOut},
    {EaseType::ExpoInOut, "ExpoInOut", Easing::ExpoInOut},
    {EaseType::BackIn, "BackIn", Easing::BackIn},
    {EaseType::BackOut, "BackOut", Easing::BackOut},
    {EaseType::BackInOut, "BackInOut", Easing::BackInOut},
}};

const EaseEntry& Entry(EaseType type) {
    for (const auto& entry : Entries) {
        if (entry.type == type) return entry;
    }
    return Entries[0];
}

}  // namespace

namespace Easing {

float Linear(float t) { return Clamp01(t); }

float QuadIn(float t) {
    t = Clamp01(t);
    return t * t;
}

float QuadOut(float t) {
    t = Clamp01(t);
    // For t = 0.5 this is -0.5 * -1.5 = 0.75, the mirror image of QuadIn's 0.25.
    return -t * (t - 2);
}

float QuadInOut(float t) {
    // Doubling makes each half a run of length 1, with the switch at t = 1. An input of 0.75
    // becomes 1.5, then 0.5 after the shift, and yields 0.875.
    t = Clamp01(t) * 2;
    if (t < 1) return 0.5f * t * t;
    t -= 1;
    return -0.5f * (t * (t - 2) - 1);
}

float CubicIn(float t) {
    t = Clamp01(t);
    return t * t * t;
}

float CubicOut(float t) {
    // Shifted to -1..0, so the cube rises from -1 to 0 and adding 1 brings it to 0..1.
    t = Clamp01(t) - 1;
    return t * t * t + 1;
}

float CubicInOut(float t) {
    t = Clamp01(t) * 2;
    if (t < 1) return 0.5f * t * t * t;
    t -= 2;
    return 0.5f * (t * t * t + 2);
}

float SineIn(float t) {
    t = Clamp01(t);
    // HalfPi is rounded, so its cosine is not exactly 0 in float; the end is therefore returned
    // directly.
    if (t == 1) return 1;
    return 1 - std::cos(t * HalfPi);
}

float SineOut(float t) {
    t = Clamp01(t);
    if (t == 1) return 1;
    return std::sin(t * HalfPi);
}

float SineInOut(float t) {
    t = Clamp01(t);
    if (t == 1) return 1;
    return -0.5f * (std::cos(std::numbers::pi_v<float> * t) - 1);
}

// Penner's exponential equations pin both ends exactly; just inside the ends
// they are 2^-10 away from them, as in the original.
float ExpoIn(float t) {
    t = Clamp01(t);
    if (t == 0) return 0;
    return std::exp2(10 * (t - 1));
}

float ExpoOut(float t) {
    t = Clamp01(t);
    if (t == 1) return 1;
    return 1 - std::exp2(-10 * t);
}

float ExpoInOut(float t) {
    t = Clamp01(t);
    if (t == 0) return 0;
    if (t == 1) return 1;
    t *= 2;
    // Each half runs the exponential at half height, and the two meet at 0.5.
    if (t < 1) return 0.5f * std::exp2(10 * (t - 1));
    return 0.5f * (2 - std::exp2(-10 * (t - 1)));
}

float BackIn(float t) {
    t = Clamp01(t);
    if (t == 1) return 1;  // (s + 1) - s is not exactly 1 in float
    constexpr float s = BackOvershoot;
    // The subtracted s pulls the curve below 0 before it climbs: t = 0.5 gives about -0.088.
    return t * t * ((s + 1) * t - s);
}

float BackOut(float t) {
    t = Clamp01(t) - 1;
    constexpr float s = BackOvershoot;
    return t * t * ((s + 1) * t + s) + 1;
}

float BackInOut(float t) {
    t = Clamp01(t) * 2;
    // Each half is scaled by 0.5, so a larger s is used here than in BackIn and BackOut.
    constexpr float s = BackOvershoot * 1.525f;
    if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
    t -= 2;
    return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}

EaseFunction Function(EaseType type) { return Entry(type).function; }

float Evaluate(EaseType type, float t) { return Entry(type).function(t); }

float Ease(EaseType type, float t, float b, float c, float d) {
    // Written as a negated test so that a NaN duration also takes this path, and the division
    // below has a positive d.
    if (!(d > 0)) return b + c;
    // With QuadIn, t = 1, d = 4, b = 10 and c = 20, the result is 10 + 20 * 0.0625 = 11.25.
    return b + c * Evaluate(type, t / d);
}

}  // namespace Easing

const char* ToString(EaseType type) { return Entry(type).name; }

std::optional<EaseType> ParseEaseType(std::string_view name) {
    for (const auto& entry : Entries) {
        if (name == entry.name) return entry.type;
    }
    return std::nullopt;
}

}  // namespace Vell::Engine
