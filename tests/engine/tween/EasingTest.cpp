/*
 * Checks the easing curves at both ends of the unit range, at points worked out by hand, outside
 * the range and against each other. Loops go through Easing::Evaluate, which picks the curve by
 * EaseType, while the tests on jumps and overshoot call single curves. The last tests cover
 * Easing::Ease, which adds start, change and duration, and the conversion between types and names.
 */
#include "engine/tween/Easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Vell::Engine {
namespace {

// Kept by hand: a new EaseType has to be added here too, or the tests for ends, clamping and names
// pass without looking at it.
constexpr EaseType AllTypes[] = {
    EaseType::Linear,   EaseType::QuadIn,    EaseType::QuadOut,    EaseType::QuadInOut,
    EaseType::CubicIn,  EaseType::CubicOut,  EaseType::CubicInOut, EaseType::SineIn,
    EaseType::SineOut,  EaseType::SineInOut, EaseType::ExpoIn,     EaseType::ExpoOut,
    EaseType::ExpoInOut, EaseType::BackIn,   EaseType::BackOut,    EaseType::BackInOut,
};

// Compared exactly, not within a tolerance, so that a caller scaling the result lands on its end
// value. The bare ExpoIn formula gives 2^-10 at t = 0, so it needs the end pinned.
TEST(Easing, EveryFunctionStartsAtZeroAndEndsExactlyAtOne) {
    for (EaseType type : AllTypes) {
        SCOPED_TRACE(ToString(type));
        EXPECT_EQ(Easing::Evaluate(type, 0.0f), 0.0f);
        EXPECT_EQ(Easing::Evaluate(type, 1.0f), 1.0f);
    }
}

// The time is clamped before the curve sees it: an unclamped QuadIn would give 0.25 at -0.5 and
// 2.25 at 1.5.
TEST(Easing, TimeOutsideTheUnitRangeIsClamped) {
    for (EaseType type : AllTypes) {
        SCOPED_TRACE(ToString(type));
        EXPECT_EQ(Easing::Evaluate(type, -0.5f), 0.0f);
        EXPECT_EQ(Easing::Evaluate(type, 1.5f), 1.0f);
    }
}

struct KnownValue {
    EaseType type;
    float t;
    float expected;
};

TEST(Easing, KnownValuesOfPennersEquations) {
    // The InOut rows sample both halves, which use different branches: QuadInOut gives 2 * 0.25^2
    // = 0.125 at 0.25 and 1 - 0.125 = 0.875 at 0.75.
    const KnownValue cases[] = {
        {EaseType::Linear, 0.25f, 0.25f},
        {EaseType::QuadIn, 0.5f, 0.25f},
        {EaseType::QuadOut, 0.5f, 0.75f},
        {EaseType::QuadInOut, 0.25f, 0.125f},
        {EaseType::QuadInOut, 0.75f, 0.875f},
        {EaseType::CubicIn, 0.5f, 0.125f},
        {EaseType::CubicOut, 0.5f, 0.875f},
        {EaseType::CubicInOut, 0.25f, 0.0625f},
        {EaseType::CubicInOut, 0.75f, 0.9375f},
        {EaseType::SineIn, 0.5f, 1 - std::cos(3.14159265f / 4)},
        {EaseType::SineOut, 0.5f, std::sin(3.14159265f / 4)},
        {EaseType::SineInOut, 0.5f, 0.5f},
        // 2^(10(t-1)): at 0.5 it is 2^-5.
        {EaseType::ExpoIn, 0.5f, 1.0f / 32},
        {EaseType::ExpoOut, 0.5f, 1 - 1.0f / 32},
        {EaseType::ExpoInOut, 0.25f, 0.5f / 32},
        {EaseType::ExpoInOut, 0.5f, 0.5f},
        {EaseType::ExpoInOut, 0.75f, 1 - 0.5f / 32},
        // Penner's back with s = 1.70158: t^2((s+1)t - s).
        {EaseType::BackIn, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},
        {EaseType::BackOut, 0.5f, 0.25f * (2.70158f * -0.5f + 1.70158f) + 1},
        {EaseType::BackInOut, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.type)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(Easing::Evaluate(c.type, c.t), c.expected, 1e-6f);
    }
}

TEST(Easing, ExponentialEquationsKeepTheirSmallJumpAtTheEnds) {
    // The original equations pin t = 0 and t = 1 but sit 2^-10 off just inside.
    EXPECT_NEAR(Easing::ExpoIn(1e-7f), 1.0f / 1024, 1e-6f);
    // The offset must survive float rounding: 1 - 1e-7f is still below 1, while 1 - 1e-8f would
    // round to 1 and hit the pinned end.
    EXPECT_NEAR(Easing::ExpoOut(1 - 1e-7f), 1 - 1.0f / 1024, 1e-5f);
}

// Results may leave 0..1, so only the time can be clamped. BackIn(0.2) is 0.04 * (0.540316 -
// 1.70158), about -0.046.
TEST(Easing, BackEquationsOvershoot) {
    EXPECT_LT(Easing::BackIn(0.2f), 0.0f);
    EXPECT_GT(Easing::BackOut(0.8f), 1.0f);
    EXPECT_LT(Easing::BackInOut(0.1f), 0.0f);
    EXPECT_GT(Easing::BackInOut(0.9f), 1.0f);
}

TEST(Easing, InAndOutAreMirrorImages) {
    const std::pair<EaseType, EaseType> pairs[] = {
        {EaseType::QuadIn, EaseType::QuadOut},   {EaseType::CubicIn, EaseType::CubicOut},
        {EaseType::SineIn, EaseType::SineOut},   {EaseType::ExpoIn, EaseType::ExpoOut},
        {EaseType::BackIn, EaseType::BackOut},
    };
    for (auto [in, out] : pairs) {
        SCOPED_TRACE(ToString(in));
        for (float t : {0.1f, 0.3f, 0.6f, 0.9f}) {
            EXPECT_NEAR(Easing::Evaluate(out, t), 1 - Easing::Evaluate(in, 1 - t), 1e-5f);
        }
    }
}

TEST(Easing, PennerFormScalesStartChangeAndDuration) {
    // Cubic ease-out of 10 -> 30 over 2 s, at 1 s: 10 + 20 * 0.875.
    EXPECT_NEAR(Easing::Ease(EaseType::CubicOut, 1.0f, 10.0f, 20.0f, 2.0f), 27.5f, 1e-5f);
    // The fourth argument is the change, not the end value: at full time the result is 10 + 20.
    EXPECT_EQ(Easing::Ease(EaseType::ExpoIn, 2.0f, 10.0f, 20.0f, 2.0f), 30.0f);
    // With no duration, time / duration would be 0 / 0; the end value is expected even at time 0.
    EXPECT_EQ(Easing::Ease(EaseType::ExpoIn, 0.0f, 10.0f, 20.0f, 0.0f), 30.0f);
}

TEST(Easing, NamesRoundTripAndUnknownNamesAreRefused) {
    for (EaseType type : AllTypes) {
        auto parsed = ParseEaseType(ToString(type));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, type);
    }
    EXPECT_FALSE(ParseEaseType("easeOutExpo").has_value());
    EXPECT_FALSE(ParseEaseType("").has_value());
}

}  // namespace
}  // namespace Vell::Engine
