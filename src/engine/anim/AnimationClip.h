#pragma once
// A property clip: curves over time for properties of the animated object
// and the objects below it, and events at given times.
//
// Resource "Animations/<Name>" (JSON):
//   {"length": 0.5,                        optional: else the last key or event time
//    "loop": false,
//    "tracks": [TRACK, ...],
//    "events": [{"time": 0.5, "method": "OnTransitionInCompleted", "argument": 1}, ...]}
// TRACK:
//   {"path": "Panel/Needle",               below the animated object ("" or absent: itself)
//    "property": "rotation",
//    "keys": [[0, 0], [0.5, 30]]}          straight lines between (time, value) keys
// or with "curve": an AnimationCurve in its scene form instead of "keys".
// Scalar properties: "position.x", "position.y" (anchored position),
// "scale.x", "scale.y", "rotation", "size.x", "size.y", "anchorMin.x",
// "anchorMin.y", "anchorMax.x", "anchorMax.y", "alpha" (the object's
// CanvasGroup), "color.r", "color.g", "color.b", "color.a" (the object's
// first Graphic). Vector and colour shorthands take keys of the whole value:
// "position", "scale", "size", "anchorMin", "anchorMax" with [time, [x, y]]
// and "color" with [time, "#RRGGBB[AA]"].
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/Json.h"
#include "engine/tween/AnimationCurve.h"

namespace Vell::Engine {

enum class AnimatedProperty {
    PositionX, PositionY, ScaleX, ScaleY, Rotation, SizeX, SizeY,
    AnchorMinX, AnchorMinY, AnchorMaxX, AnchorMaxY, Alpha, ColorR, ColorG, ColorB, ColorA
};

struct AnimationTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::PositionX;
    AnimationCurve curve;
};

struct AnimationEvent {
    float time = 0;
    std::string method;
    Json argument;  // null: none
};

class AnimationClip {
public:
    float Length() const { return _length; }
    bool Loops() const { return _loop; }
    const std::vector<AnimationTrack>& Tracks() const { return _tracks; }
    const std::vector<AnimationEvent>& Events() const { return _events; }

    // Reads the JSON form; on failure nothing and error starting with the JSON path ("/tracks/0/keys: ...").
    static std::shared_ptr<const AnimationClip> FromJson(const Json& json, std::string& error);
    // Reads a clip resource; null when missing or malformed (logged, naming the
    // file). AnimationCache keeps what a world has read.
    static std::shared_ptr<const AnimationClip> Load(const std::string& resourcePath);

    // For code-built clips.
    AnimationClip(float length, bool loop, std::vector<AnimationTrack> tracks, std::vector<AnimationEvent> events);

private:
    float _length = 0;
    bool _loop = false;
    std::vector<AnimationTrack> _tracks;
    std::vector<AnimationEvent> _events;
};

}  // namespace Vell::Engine
