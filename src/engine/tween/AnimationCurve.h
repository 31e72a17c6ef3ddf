#pragma once
// Animation curves: keys of (time, value, in tangent, out tangent) joined by
// cubic Hermite segments. Before the first key and after the last the wrap
// modes apply: Once holds the end value, Loop repeats the key range,
// PingPong repeats it forwards and backwards. A segment whose out tangent
// (of its first key) or in tangent (of its second) is infinite is a step
// that holds the first key's value.
//
// Scene files hold a curve as
//   {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 0}, ...],
//    "preWrapMode": "Once", "postWrapMode": "Once" | "Loop" | "PingPong"}
// where the tangents and the wrap modes may be left out (0 and "Once"), and
// an infinite tangent is written "Infinity" or "-Infinity".
#include "engine/json/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vell::Engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;

    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

enum class WrapMode { Once, Loop, PingPong };

const char* ToString(WrapMode mode);
std::optional<WrapMode> ParseWrapMode(std::string_view name);

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time (keys of equal time keep their order).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // A smooth S from (t0, v0) to (t1, v1), flat at both ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    // The value at time t. An empty curve is 0; a curve of one key is that
    // key's value everywhere.
    float Evaluate(float time) const;
    float operator()(float time) const { return Evaluate(time); }

    // The time of the last key (0 for an empty curve).
    float Duration() const;

    const std::vector<Keyframe>& Keys() const { return _keys; }
    size_t Length() const { return _keys.size(); }
    // Inserts after any keys of the same time; returns the new key's index.
    size_t AddKey(Keyframe key);
    size_t AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
    // Returns false when index is out of range.
    bool RemoveKey(size_t index);

    WrapMode PreWrapMode() const { return _preWrapMode; }
    WrapMode PostWrapMode() const { return _postWrapMode; }
    void SetPreWrapMode(WrapMode mode) { _preWrapMode = mode; }
    void SetPostWrapMode(WrapMode mode) { _postWrapMode = mode; }

    Json ToJson() const;
    // Reads the scene-file form. On failure returns nothing and sets error to
    // a message that starts with the JSON pointer of the faulty member,
    // relative to the curve (e.g. "/keys/1/time: expected a number").
    static std::optional<AnimationCurve> FromJson(const Json& json, std::string& error);

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    float EvaluateInRange(float time) const;

    std::vector<Keyframe> _keys;
    WrapMode _preWrapMode = WrapMode::Once;
    WrapMode _postWrapMode = WrapMode::Once;
};

}  // namespace Vell::Engine
