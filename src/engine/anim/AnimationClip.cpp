/*
 * Turns clip JSON into an immutable list of single-number tracks and time-sorted events. Load
 * reads the text and hands it to FromJson, which calls ReadTrack for each track; ReadTrack splits
 * vectors and colours into channels and has LinearCurve build a curve for each. The helpers report
 * bad input by throwing ParseError with the JSON path, and FromJson turns that into a null result
 * and an error text, so a clip is either complete or absent.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Types.h"
#include "engine/json/JsonReader.h"
#include "engine/log/Log.h"
#include "engine/storage/Resources.h"
#include "engine/storage/StoredFile.h"

namespace Vell::Engine {

namespace {

// Thrown by Fail and caught in FromJson; it does not derive from std::exception, so a catch for
// that type would miss it.
struct ParseError {
    std::string message;
};

// An empty path means the root and is shown as "/", giving for example "/: expected a clip
// object". Being noreturn, it lets callers use a value right after the check that guards it.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ParseError{(where.empty() ? std::string("/") : where) + ": " + what};
}

const std::map<std::string, AnimatedProperty, std::less<>>& ScalarProperties() {
    static const std::map<std::string, AnimatedProperty, std::less<>> names = {
        {"position.x", AnimatedProperty::PositionX},   {"position.y", AnimatedProperty::PositionY},
        {"scale.x", AnimatedProperty::ScaleX},         {"scale.y", AnimatedProperty::ScaleY},
        {"rotation", AnimatedProperty::Rotation},      {"size.x", AnimatedProperty::SizeX},
        {"size.y", AnimatedProperty::SizeY},           {"anchorMin.x", AnimatedProperty::AnchorMinX},
        {"anchorMin.y", AnimatedProperty::AnchorMinY}, {"anchorMax.x", AnimatedProperty::AnchorMaxX},
        {"anchorMax.y", AnimatedProperty::AnchorMaxY}, {"alpha", AnimatedProperty::Alpha},
        {"color.r", AnimatedProperty::ColorR},         {"color.g", AnimatedProperty::ColorG},
        {"color.b", AnimatedProperty::ColorB},         {"color.a", AnimatedProperty::ColorA}};
    return names;
}

// The finite test comes after narrowing to float, so a number such as 1e300, which a float cannot
// hold, is refused too.
float Number(const Json& value, const std::string& where) {
    if (!value.is_number()) Fail(where, "expected a number");
    float number = value.get<float>();
    if (!std::isfinite(number)) Fail(where, "expected a finite number");
    return number;
}

// Straight lines through the points: each key's tangents are the slopes of its segments.
AnimationCurve LinearCurve(const std::vector<std::pair<float, float>>& points) {
    // For the points (0, 0) and (0.5, 30) the slope is 30 / 0.5 = 60: the first key leaves with 60
    // and the second arrives with 60. The outer tangents of the first and last key stay 0.
    std::vector<Keyframe> keys;
    for (size_t i = 0; i < points.size(); ++i) {
        Keyframe key{points[i].first, points[i].second, 0, 0};
        if (i > 0) {
            float dt = points[i].first - points[i - 1].first;
            // Two keys may share a time; the slope is then 0 instead of a division by zero.
            key.inTangent = dt > 0 ? (points[i].second - points[i - 1].second) / dt : 0;
        }
        if (i + 1 < points.size()) {
            float dt = points[i + 1].first - points[i].first;
            key.outTangent = dt > 0 ? (points[i + 1].second - points[i].second) / dt : 0;
        }
        keys.push_back(key);
    }
    return AnimationCurve(std::move(keys));
}

// The value of a key in a track's "keys": a number, [x, y] or a colour text, split into channels.
std::vector<float> KeyValue(const Json& value, size_t channels, const std::string& where) {
    // The channel count selects the form: 1 is a number, 2 a pair, and otherwise a colour with 4.
    // The result has exactly that many entries, which ReadTrack relies on when it indexes them.
    if (channels == 1) return {Number(value, where)};
    if (channels == 2) {
        if (!value.is_array() || value.size() != 2) Fail(where, "expected [x, y]");
        return {Number(value[0], where + "/0"), Number(value[1], where + "/1")};
    }
    if (!value.is_string()) Fail(where, "expected a colour \"#RRGGBB[AA]\"");
    auto color = Color::FromHex(value.get<std::string>());
    if (!color) Fail(where, "expected a colour \"#RRGGBB[AA]\"");
    return {color->r, color->g, color->b, color->a};
}

// Appends one track per channel, so a "position" track becomes two with the same path. A failure
// can leave earlier tracks in the list, which does no harm because FromJson then drops the whole
// list.
void ReadTrack(const Json& json, const std::string& where, std::vector<AnimationTrack>& tracks) {
    if (!json.is_object()) Fail(where, "expected a track object");
    for (auto& [key, member] : json.items()) {
        // Unknown members are errors, so a misspelt name is reported instead of being silently
        // ignored.
        if (key != "path" && key != "property" && key != "keys" && key != "curve") Fail(where + "/" + key, "unknown member");
    }
    std::string path;
    if (auto it = json.find("path"); it != json.end() && !it->is_null()) {
        if (!it->is_string()) Fail(where + "/path", "expected an object path");
        path = it->get<std::string>();
    }
    auto property = json.find("property");
    if (property == json.end() || !property->is_string()) Fail(where + "/property", "expected a property name");
    std::string name = property->get<std::string>();

    // The order within a group must match the order of KeyValue's result: x before y, and r, g, b,
    // a.
    static const std::map<std::string, std::vector<AnimatedProperty>, std::less<>> kGroups = {
        {"position", {AnimatedProperty::PositionX, AnimatedProperty::PositionY}},
        {"scale", {AnimatedProperty::ScaleX, AnimatedProperty::ScaleY}},
        {"size", {AnimatedProperty::SizeX, AnimatedProperty::SizeY}},
        {"anchorMin", {AnimatedProperty::AnchorMinX, AnimatedProperty::AnchorMinY}},
        {"anchorMax", {AnimatedProperty::AnchorMaxX, AnimatedProperty::AnchorMaxY}},
        {"color", {AnimatedProperty::ColorR, AnimatedProperty::ColorG, AnimatedProperty::ColorB, AnimatedProperty::ColorA}}};
    std::vector<AnimatedProperty> channels;
    if (auto scalar = ScalarProperties().find(name); scalar != ScalarProperties().end()) {
        channels = {scalar->second};
    } else if (auto group = kGroups.find(name); group != kGroups.end()) {
        channels = group->second;
    } else {
        Fail(where + "/property", "unknown property '" + name + "'");
    }

    auto curve = json.find("curve");
    auto keys = json.find("keys");
    // The two tests are equal when both members are present or both are absent; either way the
    // track is refused.
    if ((curve != json.end()) == (keys != json.end())) Fail(where, "expected either \"keys\" or \"curve\"");
    if (curve != json.end()) {
        if (channels.size() != 1) Fail(where + "/curve", "a curve animates one number; use \"" + name + ".x\" and so on");
        std::string error;
        auto parsed = AnimationCurve::FromJson(*curve, error);
        if (!parsed) Fail(where + "/curve", error);
        tracks.push_back({path, channels[0], std::move(*parsed)});
        return;
    }
    if (!keys->is_array() || keys->empty()) Fail(where + "/keys", "expected a list of [time, value] keys");
    std::vector<std::vector<std::pair<float, float>>> points(channels.size());
    // Starts below every finite time, so the first key passes the order test.
    float lastTime = -INFINITY;
    for (size_t i = 0; i < keys->size(); ++i) {
        std::string at = where + "/keys/" + std::to_string(i);
        const Json& k = (*keys)[i];
        if (!k.is_array() || k.size() != 2) Fail(at, "expected [time, value]");
        float time = Number(k[0], at + "/0");
        if (time < 0) Fail(at + "/0", "times start at 0");
        // Equal times pass: keys at 0, 0.5 and 0.5 are accepted, while 0.5 followed by 0.4 is not.
        if (time < lastTime) Fail(at + "/0", "keys must be in time order");
        lastTime = time;
        std::vector<float> values = KeyValue(k[1], channels.size(), at + "/1");
        // Regroups the values by channel: the keys [0, [1, 2]] and [1, [3, 4]] give (0, 1), (1, 3)
        // for x and (0, 2), (1, 4) for y.
        for (size_t c = 0; c < channels.size(); ++c) points[c].push_back({time, values[c]});
    }
    for (size_t c = 0; c < channels.size(); ++c) tracks.push_back({path, channels[c], LinearCurve(points[c])});
}

}  // namespace

AnimationClip::AnimationClip(float length, bool loop, std::vector<AnimationTrack> tracks,
                             std::vector<AnimationEvent> events)
    : _length(length), _loop(loop), _tracks(std::move(tracks)), _events(std::move(events)) {
    // Animator fires events in list order, so they must be sorted by time. The stable sort keeps
    // events of equal time in the order they were given.
    std::stable_sort(_events.begin(), _events.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

// Every member is optional: an empty object gives a valid clip of length 0. The error text is
// written only on failure.
std::shared_ptr<const AnimationClip> AnimationClip::FromJson(const Json& json, std::string& error) {
    try {
        if (!json.is_object()) Fail("", "expected a clip object");
        for (auto& [key, member] : json.items()) {
            if (key != "length" && key != "loop" && key != "tracks" && key != "events") Fail("/" + key, "unknown member");
        }
        std::vector<AnimationTrack> tracks;
        if (auto it = json.find("tracks"); it != json.end()) {
            if (!it->is_array()) Fail("/tracks", "expected a list");
            for (size_t i = 0; i < it->size(); ++i) ReadTrack((*it)[i], "/tracks/" + std::to_string(i), tracks);
        }
        std::vector<AnimationEvent> events;
        if (auto it = json.find("events"); it != json.end()) {
            if (!it->is_array()) Fail("/events", "expected a list");
            for (size_t i = 0; i < it->size(); ++i) {
                std::string at = "/events/" + std::to_string(i);
                const Json& e = (*it)[i];
                if (!e.is_object()) Fail(at, "expected an event object");
                auto method = e.find("method");
                if (method == e.end() || !method->is_string() || method->get<std::string>().empty())
                    Fail(at + "/method", "expected a method name");
                auto time = e.find("time");
                if (time == e.end()) Fail(at + "/time", "expected a number");
                float t = Number(*time, at + "/time");
                if (t < 0) Fail(at + "/time", "times start at 0");
                // Stays null when the event has no argument, which Animator passes on as no
                // argument.
                Json argument;
                if (auto arg = e.find("argument"); arg != e.end()) argument = *arg;
                events.push_back({t, method->get<std::string>(), argument});
            }
        }
        bool loop = false;
        if (auto it = json.find("loop"); it != json.end()) {
            if (!it->is_boolean()) Fail("/loop", "expected true or false");
            loop = it->get<bool>();
        }
        // Without a "length" the latest end counts: curves ending at 0.5 and an event at 0.8 give
        // 0.8.
        float length = 0;
        for (auto& track : tracks) length = std::max(length, track.curve.Duration());
        for (auto& event : events) length = std::max(length, event.time);
        if (auto it = json.find("length"); it != json.end()) {
            // A given length replaces the derived one even when it is shorter. With length 0.3, a
            // clip that does not loop never reaches an event at 0.5.
            length = Number(*it, "/length");
            if (length < 0) Fail("/length", "expected 0 or more");
        }
        // The lists are moved only here, after the loops above have read them for the length.
        return std::make_shared<AnimationClip>(length, loop, std::move(tracks), std::move(events));
    } catch (const ParseError& failure) {
        error = failure.message;
        return nullptr;
    }
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(const std::string& resourcePath) {
    std::shared_ptr<const AnimationClip> clip;
    auto text = Resources::ReadText(resourcePath);
    if (!text) {
        Log::Error("Animation clip " + resourcePath + ": not found");
    } else {
        std::string error;
        try {
            // Bad JSON syntax arrives as an exception and a bad clip structure as null with an
            // error text. Both are logged and leave clip null.
            if (!(clip = FromJson(ParseJsonText(*text), error)))
                Log::Error("Animation clip " + resourcePath + ".json: " + error);
        } catch (const JsonReadError& invalid) {
            Log::Error("Animation clip " + resourcePath + ".json: " + invalid.what());
        }
    }
    return clip;
}

}  // namespace Vell::Engine
