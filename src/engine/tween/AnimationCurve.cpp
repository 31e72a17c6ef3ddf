/*
 * Stores keys sorted by time and computes the curve's value between them. Evaluate deals with
 * empty and single-key curves, brings a time outside the key range back through Wrap or holds an
 * end value, then leaves the segment search and the cubic to EvaluateInRange. That search is
 * binary, so the constructor sorts and AddKey inserts in place. ToJson and FromJson convert the
 * same data to and from JSON, with infinite tangents as strings.
 */
#include "engine/tween/AnimationCurve.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Vell::Engine {
namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();

// The shortest decimal that reads back as the same float, as a double, so
// that a file shows 0.1 rather than 0.10000000149011612.
double ReadableDouble(float value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) return value;
    *end = '\0';
    // strtod needs the terminator written above, which to_chars does not add.
    return std::strtod(buffer, nullptr);
}

Json TangentToJson(float tangent) {
    // JSON has no number for infinity, so it is written as a string that ReadTangent recognises.
    if (std::isinf(tangent)) return tangent > 0 ? "Infinity" : "-Infinity";
    return ReadableDouble(tangent);
}

// Reads a finite number that fits a float; on failure returns false and
// describes the problem.
bool ReadNumber(const Json& value, float& out, std::string& problem) {
    if (!value.is_number()) {
        problem = "expected a number";
        return false;
    }
    double number = value.get<double>();
    // The range is tested while the value is still a double, because converting a double beyond
    // float's range to float is undefined behaviour.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        problem = "number out of range";
        return false;
    }
    out = static_cast<float>(number);
    return true;
}

bool ReadTangent(const Json& value, float& out, std::string& problem) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == "Infinity") { out = Infinity; return true; }
        if (text == "-Infinity") { out = -Infinity; return true; }
        problem = "expected a number, \"Infinity\" or \"-Infinity\"";
        return false;
    }
    return ReadNumber(value, out, problem);
}

// Maps a time outside [start, end] back into the range; length > 0.
float Wrap(float time, float start, float length, WrapMode mode) {
    if (mode == WrapMode::Loop) {
        // fmod keeps the sign of its first argument, so a time before start gives a negative
        // offset. With start 1 and length 2, time 0 gives -1, moved up to 1, and the result is 2.
        float offset = std::fmod(time - start, length);
        if (offset < 0) offset += length;
        return start + offset;
    }
    // PingPong: forwards on even passes, backwards on odd ones.
    float offset = std::fmod(time - start, 2 * length);
    if (offset < 0) offset += 2 * length;
    if (offset > length) offset = 2 * length - offset;
    return start + offset;
}

}  // namespace

const char* ToString(WrapMode mode) {
    switch (mode) {
        case WrapMode::Once: return "Once";
        case WrapMode::Loop: return "Loop";
        case WrapMode::PingPong: return "PingPong";
    }
    // Reached when the value is none of the enumerators, for instance after a cast from an
    // integer.
    return "Once";
}

// The match is exact and case-sensitive, and the names must stay the same as those ToString
// writes, or saved curves would not load.
std::optional<WrapMode> ParseWrapMode(std::string_view name) {
    if (name == "Once") return WrapMode::Once;
    if (name == "Loop") return WrapMode::Loop;
    if (name == "PingPong") return WrapMode::PingPong;
    return std::nullopt;
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {
    std::stable_sort(_keys.begin(), _keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero in the slope below, so the curve becomes one key holding
    // the end value.
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v1, 0, 0}});
    // With this slope as the tangent at both ends, the cubic reduces to a straight line.
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v1, 0, 0}});
    return AnimationCurve({Keyframe{t0, v0, 0, 0}, Keyframe{t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, value, 0, 0}});
    return AnimationCurve({Keyframe{t0, value, 0, 0}, Keyframe{t1, value, 0, 0}});
}

// Measured from time 0, not from the first key: keys at 2 and 5 give 5.
float AnimationCurve::Duration() const { return _keys.empty() ? 0 : _keys.back().time; }

size_t AnimationCurve::AddKey(Keyframe key) {
    // upper_bound finds the first key with a later time, which keeps the order sorted and puts the
    // new key behind its equals.
    auto at = std::upper_bound(_keys.begin(), _keys.end(), key.time,
                               [](float time, const Keyframe& k) { return time < k.time; });
    auto index = static_cast<size_t>(at - _keys.begin());
    _keys.insert(at, key);
    return index;
}

bool AnimationCurve::RemoveKey(size_t index) {
    if (index >= _keys.size()) return false;
    _keys.erase(_keys.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0;
    // NaN compares false with everything, so neither range test below would catch it; it gets the
    // first key's value.
    if (_keys.size() == 1 || std::isnan(time)) return _keys.front().value;
    float start = _keys.front().time;
    float end = _keys.back().time;
    float length = end - start;
    if (time < start) {
        // When all keys share one time there is no range to repeat, and an infinite time would
        // turn into NaN in fmod. Both hold the end value whatever the mode.
        if (_preWrapMode == WrapMode::Once || !(length > 0) || std::isinf(time)) return _keys.front().value;
        time = Wrap(time, start, length, _preWrapMode);
    } else if (time > end) {
        // A time equal to end is not wrapped. For a Loop over 0 to 2, time 2 gives the last key's
        // value, while time 4 wraps to 0.
        if (_postWrapMode == WrapMode::Once || !(length > 0) || std::isinf(time)) return _keys.back().value;
        time = Wrap(time, start, length, _postWrapMode);
    }
    return EvaluateInRange(time);
}

float AnimationCurve::EvaluateInRange(float time) const {
    // The segment [k0, k1] with k0.time <= time < k1.time; keys of equal time
    // never form a segment.
    auto next = std::upper_bound(_keys.begin(), _keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    // Happens when time is at the last key, which has no segment after it.
    if (next == _keys.end()) return _keys.back().value;
    if (next == _keys.begin()) return _keys.front().value;
    // Among keys of equal time, k0 is the last one, so the value jumps at that time. The search
    // also guarantees k1.time > k0.time, so dt below is not zero.
    const Keyframe& k0 = *(next - 1);
    const Keyframe& k1 = *next;
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

    float dt = k1.time - k0.time;
    float s = (time - k0.time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    // Hermite weights: h00 and h01 blend the two values, h10 and h11 the tangents. Tangents are
    // slopes per unit of time, hence the factor dt for a segment scaled to 0..1. From (0, 0) to
    // (2, 10) with flat tangents, time 0.5 gives s = 0.25 and h01 = 0.15625, so the value is
    // 1.5625.
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

Json AnimationCurve::ToJson() const {
    Json keys = Json::array();
    for (const auto& key : _keys) {
        keys.push_back(Json{{"time", ReadableDouble(key.time)},
                            {"value", ReadableDouble(key.value)},
                            {"inTangent", TangentToJson(key.inTangent)},
                            {"outTangent", TangentToJson(key.outTangent)}});
    }
    Json json = Json::object();
    json["keys"] = std::move(keys);
    json["preWrapMode"] = ToString(_preWrapMode);
    json["postWrapMode"] = ToString(_postWrapMode);
    return json;
}

std::optional<AnimationCurve> AnimationCurve::FromJson(const Json& json, std::string& error) {
    if (!json.is_object()) {
        // The pointer to the curve itself is the empty string, so this message begins with the
        // colon.
        error = ": expected an object with \"keys\"";
        return std::nullopt;
    }
    auto keysAt = json.find("keys");
    if (keysAt == json.end()) {
        error = "/keys: missing";
        return std::nullopt;
    }
    if (!keysAt->is_array()) {
        error = "/keys: expected an array";
        return std::nullopt;
    }
    std::vector<Keyframe> keys;
    keys.reserve(keysAt->size());
    for (size_t i = 0; i < keysAt->size(); ++i) {
        const Json& item = (*keysAt)[i];
        std::string at = "/keys/" + std::to_string(i);
        if (!item.is_object()) {
            error = at + ": expected an object";
            return std::nullopt;
        }
        Keyframe key;
        std::string problem;
        struct Member {
            const char* name;
            float* target;
            bool required;
            bool tangent;
        };
        // The targets point into this round's key, so each member is read straight into it. A
        // tangent that is left out keeps the 0 from Keyframe.
        const Member members[] = {{"time", &key.time, true, false},
                                  {"value", &key.value, true, false},
                                  {"inTangent", &key.inTangent, false, true},
                                  {"outTangent", &key.outTangent, false, true}};
        for (const auto& member : members) {
            auto found = item.find(member.name);
            if (found == item.end()) {
                if (!member.required) continue;
                error = at + "/" + member.name + ": missing";
                return std::nullopt;
            }
            bool ok = member.tangent ? ReadTangent(*found, *member.target, problem)
                                     : ReadNumber(*found, *member.target, problem);
            if (!ok) {
                error = at + "/" + member.name + ": " + problem;
                return std::nullopt;
            }
        }
        keys.push_back(key);
    }
    // The constructor sorts, so a file may list keys in any order; the indexes in the errors above
    // are positions in the file.
    AnimationCurve curve(std::move(keys));
    for (const char* name : {"preWrapMode", "postWrapMode"}) {
        auto found = json.find(name);
        if (found == json.end()) continue;
        // Stays empty both for a value that is not a string and for an unknown name, so the two
        // share one message.
        std::optional<WrapMode> mode;
        if (found->is_string()) mode = ParseWrapMode(found->get_ref<const std::string&>());
        if (!mode) {
            error = std::string("/") + name + ": expected \"Once\", \"Loop\" or \"PingPong\"";
            return std::nullopt;
        }
        // Comparing through string_view compares the characters; two const char pointers would
        // compare addresses.
        if (name == std::string_view("preWrapMode")) curve._preWrapMode = *mode;
        else curve._postWrapMode = *mode;
    }
    return curve;
}

}  // namespace Vell::Engine
