/*
 * Checks a curve made of keys in time: its value between and outside the keys, changes to the key
 * list, and its JSON form. Between two keys the value is a cubic Hermite blend of their values and
 * tangents. Outside the keys the wrap mode of that side decides: Once holds the end value, while
 * Loop and PingPong fold the time back into the range. Keys stay sorted by time, and Duration is
 * the time of the last one. Values that must be hit exactly are compared with EXPECT_EQ, computed
 * ones with a tolerance.
 */
#include "engine/tween/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Vell::Engine {
namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();

TEST(AnimationCurve, EmptyAndSingleKeyCurves) {
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(0.3f), 0.0f);
    EXPECT_EQ(empty.Duration(), 0.0f);

    // With no second key there is no segment, so the tangents of 1 have no effect and the value is
    // 4 at any time. Duration gives 0.5, the key's time, and not the zero distance from first to
    // last key.
    AnimationCurve one({Keyframe{0.5f, 4.0f, 1, 1}});
    for (float t : {-1.0f, 0.5f, 3.0f}) EXPECT_EQ(one.Evaluate(t), 4.0f);
    EXPECT_EQ(one.Duration(), 0.5f);
}

TEST(AnimationCurve, StraightLineBetweenKeysWithMatchingTangents) {
    // The scenes' default "straight line from (0, 0) to (1, 1)".
    auto line = AnimationCurve::Linear(0, 0, 1, 1);
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.9f, 1.0f}) EXPECT_NEAR(line.Evaluate(t), t, 1e-6f);
    EXPECT_EQ(line.Duration(), 1.0f);
}

TEST(AnimationCurve, HermiteSegmentUsesTheTangentsScaledByTheSegmentLength) {
    // Keys (0, 0, out 0) and (2, 1, in 0): at the middle s = 0.5 the basis
    // gives 0.5; at s = 0.25 it gives 3s^2 - 2s^3 = 0.15625.
    AnimationCurve flat({Keyframe{0, 0, 0, 0}, Keyframe{2, 1, 0, 0}});
    EXPECT_NEAR(flat.Evaluate(1.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(flat.Evaluate(0.5f), 0.15625f, 1e-6f);

    // Out tangent 2 at the first key: h10 * dt * 2 = (s^3 - 2s^2 + s) * 2 * 2.
    AnimationCurve steep({Keyframe{0, 0, 0, 2}, Keyframe{2, 1, 0, 0}});
    // Time 0.5 in a segment of length 2 is s = 0.25. The first bracket gives 0.15625 and the
    // second 0.140625, which times the length 2 and the tangent 2 is 0.5625, so 0.71875 is
    // expected.
    float s = 0.25f;
    float expected = (3 * s * s - 2 * s * s * s) + (s * s * s - 2 * s * s + s) * 2 * 2;
    EXPECT_NEAR(steep.Evaluate(0.5f), expected, 1e-6f);
}

TEST(AnimationCurve, PassesThroughEveryKeyAndPicksTheRightSegment) {
    // The pulse used to flash a word: 0 -> 1 -> 0 over 0.4 s.
    AnimationCurve pulse({Keyframe{0, 0, 0, 0}, Keyframe{0.2f, 1, 0, 0}, Keyframe{0.4f, 0, 0, 0}});
    EXPECT_EQ(pulse.Evaluate(0.0f), 0.0f);
    // This time is the end of one segment and the start of the next, and the key's value must come
    // back without rounding error.
    EXPECT_EQ(pulse.Evaluate(0.2f), 1.0f);
    EXPECT_EQ(pulse.Evaluate(0.4f), 0.0f);
    EXPECT_NEAR(pulse.Evaluate(0.1f), 0.5f, 1e-6f);
    EXPECT_NEAR(pulse.Evaluate(0.3f), 0.5f, 1e-6f);
}

TEST(AnimationCurve, OnceHoldsTheEndValuesOutsideTheKeys) {
    // The arguments are start time, start value, end time and end value: from 2 at time 1 to 6 at
    // time 3.
    auto line = AnimationCurve::Linear(1, 2, 3, 6);
    EXPECT_EQ(line.Evaluate(0.0f), 2.0f);
    EXPECT_EQ(line.Evaluate(-5.0f), 2.0f);
    EXPECT_EQ(line.Evaluate(3.5f), 6.0f);
    // An infinite time has to be caught as past the end, since interpolating with it would not
    // give a finite number.
    EXPECT_EQ(line.Evaluate(Inf), 6.0f);
}

TEST(AnimationCurve, LoopRepeatsAfterTheEnd) {
    auto saw = AnimationCurve::Linear(0, 0, 1, 1);
    saw.SetPostWrapMode(WrapMode::Loop);
    EXPECT_EQ(saw.Evaluate(1.0f), 1.0f);  // the end itself is the last key
    EXPECT_NEAR(saw.Evaluate(1.25f), 0.25f, 1e-5f);
    // A whole period past the end folds to the first key, so the value is 0 here although it is 1
    // at time 1.
    EXPECT_NEAR(saw.Evaluate(2.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(saw.Evaluate(7.75f), 0.75f, 1e-5f);
    EXPECT_EQ(saw.Evaluate(-0.5f), 0.0f);  // before the start stays Once

    // A key range that does not start at 0 repeats from its first key.
    auto offset = AnimationCurve::Linear(2, 0, 4, 2);
    offset.SetPostWrapMode(WrapMode::Loop);
    // The period is 4 - 2 = 2. Time 5 lies 3 after the first key, which leaves 1 after one period,
    // so the curve is read at time 3, halfway up.
    EXPECT_NEAR(offset.Evaluate(5.0f), 1.0f, 1e-5f);
}

// Time 1.25 is 0.25 into pass 1, which runs backwards, so it is read at 1 - 0.25 = 0.75. Pass 2
// runs forwards again from 0, so 2.25 is read at 0.25.
TEST(AnimationCurve, PingPongRunsBackwardsOnOddPasses) {
    auto ramp = AnimationCurve::Linear(0, 0, 1, 1);
    ramp.SetPostWrapMode(WrapMode::PingPong);
    EXPECT_NEAR(ramp.Evaluate(1.25f), 0.75f, 1e-5f);
    EXPECT_NEAR(ramp.Evaluate(2.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(ramp.Evaluate(2.25f), 0.25f, 1e-5f);
}

TEST(AnimationCurve, PreWrapModeRepeatsBeforeTheStart) {
    auto saw = AnimationCurve::Linear(0, 0, 1, 1);
    saw.SetPreWrapMode(WrapMode::Loop);
    // The fold must give a time inside the range for negative input too. std::fmod(-0.25, 1) is
    // -0.25, so a plain remainder is not enough; one period more gives 0.75.
    EXPECT_NEAR(saw.Evaluate(-0.25f), 0.75f, 1e-5f);
}

TEST(AnimationCurve, WrapOfAZeroLengthRangeHoldsTheValue) {
    // The camera-focus case: the last key at time 0.
    AnimationCurve stuck({Keyframe{0, 1, 0, 0}, Keyframe{0, 3, 0, 0}});
    stuck.SetPostWrapMode(WrapMode::Loop);
    EXPECT_EQ(stuck.Duration(), 0.0f);
    // A remainder by a range of length 0 would be NaN, so looping has to give way to holding the
    // last key's value. At time 0 both keys apply, and the next check only asks for a number.
    EXPECT_EQ(stuck.Evaluate(0.5f), 3.0f);
    EXPECT_FALSE(std::isnan(stuck.Evaluate(0.0f)));
}

// An infinite tangent cannot go through the Hermite formula, where infinity times zero gives NaN.
// The segment holds its left value until the right key's time is reached.
TEST(AnimationCurve, InfiniteTangentMakesAStep) {
    AnimationCurve step({Keyframe{0, 0, 0, Inf}, Keyframe{1, 1, 0, 0}});
    EXPECT_EQ(step.Evaluate(0.99f), 0.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 1.0f);
}

TEST(AnimationCurve, KeysAreKeptSortedByTime) {
    AnimationCurve curve({Keyframe{1, 10, 0, 0}, Keyframe{0, 0, 0, 0}});
    EXPECT_EQ(curve.Keys().front().time, 0.0f);
    // AddKey returns the index where the key landed after sorting: 0.5 goes between 0 and 1, so it
    // is 1. The later key at 3 is the last of four, so it is 3.
    EXPECT_EQ(curve.AddKey(0.5f, 20.0f), 1u);
    EXPECT_EQ(curve.Evaluate(0.5f), 20.0f);
    EXPECT_EQ(curve.Duration(), 1.0f);
    EXPECT_EQ(curve.AddKey(3.0f, 0.0f), 3u);
    EXPECT_EQ(curve.Duration(), 3.0f);
    EXPECT_TRUE(curve.RemoveKey(3));
    // Only indices 0 to 2 are left, so the same call now reports false and changes nothing.
    EXPECT_FALSE(curve.RemoveKey(3));
    EXPECT_EQ(curve.Duration(), 1.0f);
}

TEST(AnimationCurveJson, RoundTripKeepsKeysTangentsAndWrapModes) {
    AnimationCurve curve({Keyframe{0, 0.1f, 0, 1.5f}, Keyframe{0.5f, 1, -Inf, Inf}, Keyframe{1.25f, -2, 3, 3}});
    curve.SetPostWrapMode(WrapMode::Loop);
    curve.SetPreWrapMode(WrapMode::PingPong);
    Json json = curve.ToJson();
    // Readable numbers in files, and infinities as texts.
    EXPECT_EQ(json["keys"][0]["value"].dump(), "0.1");
    EXPECT_EQ(json["keys"][1]["inTangent"], "-Infinity");
    EXPECT_EQ(json["postWrapMode"], "Loop");

    std::string error;
    // Going through dump and parse tests the written text and not just the object in memory. JSON
    // has no number for infinity, which is why those tangents travel as strings.
    auto back = AnimationCurve::FromJson(Json::parse(json.dump()), error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(*back, curve);
}

// Missing tangents become 0 and missing wrap modes become Once. The keys are given in the wrong
// order on purpose of the check below: Keys()[0] must be the one at time 0.
TEST(AnimationCurveJson, OptionalMembersDefault) {
    std::string error;
    auto curve = AnimationCurve::FromJson(
        Json::parse(R"({"keys":[{"time":1,"value":2},{"time":0,"value":1}]})"), error);
    ASSERT_TRUE(curve.has_value()) << error;
    EXPECT_EQ(curve->PostWrapMode(), WrapMode::Once);
    EXPECT_EQ(curve->PreWrapMode(), WrapMode::Once);
    EXPECT_EQ(curve->Keys()[0], (Keyframe{0, 1, 0, 0}));
    EXPECT_EQ(curve->Duration(), 1.0f);
}

// A message is the path of the faulty member, a colon and the reason. For the root the path is
// empty, so the first message starts with the colon. 1e300 is a valid double but too large for a
// float, hence its own message. The rows with a bad wrap mode use an empty key list, which is
// accepted, so the wrap mode is what gets reported.
TEST(AnimationCurveJson, ErrorsNameTheFaultyMember) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"([1,2])", ": expected an object with \"keys\""},
        {R"({})", "/keys: missing"},
        {R"({"keys":{}})", "/keys: expected an array"},
        {R"({"keys":[1]})", "/keys/0: expected an object"},
        {R"({"keys":[{"time":0,"value":0},{"value":1}]})", "/keys/1/time: missing"},
        {R"({"keys":[{"time":0,"value":"1"}]})", "/keys/0/value: expected a number"},
        {R"({"keys":[{"time":1e300,"value":0}]})", "/keys/0/time: number out of range"},
        {R"({"keys":[{"time":0,"value":0,"inTangent":"Inf"}]})",
         "/keys/0/inTangent: expected a number, \"Infinity\" or \"-Infinity\""},
        {R"({"keys":[],"postWrapMode":"Repeat"})",
         "/postWrapMode: expected \"Once\", \"Loop\" or \"PingPong\""},
        {R"({"keys":[],"preWrapMode":3})", "/preWrapMode: expected \"Once\", \"Loop\" or \"PingPong\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A new string for each case keeps the message of one case from passing for that of the
        // next.
        std::string error;
        EXPECT_FALSE(AnimationCurve::FromJson(Json::parse(c.json), error).has_value());
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace Vell::Engine
