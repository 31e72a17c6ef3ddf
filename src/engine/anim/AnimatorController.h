#pragma once
// The states, parameters and transitions an Animator plays.
//
// Resource "Animations/<Name>" (JSON):
//   {"parameters": [{"name": "transitionIn", "type": "bool", "default": false},
//                   {"name": "hit", "type": "trigger"}],
//    "states": [{"name": "transitionedOut", "clip": "Animations/Fade/Out", "speed": 1},
//               {"name": "transitionIn", "clip": {CLIP}}, ...],   clip: a resource path or a clip inline
//    "defaultState": "transitionedOut",                            optional: else the first state
//    "transitions": [{"from": "transitionedOut" | "any", "to": "transitionIn",
//                     "conditions": [{"parameter": "transitionIn", "equals": true}],
//                     "exitTime": 1}]}
// A transition is taken when all its conditions hold (a bool equals its
// value, default true; a trigger is set) and, with an exit time, once the
// state has played that fraction of its clip (1: its end). A transition from
// "any" never leads to the state already playing. Triggers are cleared when
// a transition uses them. Transitions are instant (no cross-fade).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/json/Json.h"

namespace Vell::Engine {

struct AnimatorParameter {
    enum class Type { Bool, Trigger };
    std::string name;
    Type type = Type::Bool;
    bool defaultValue = false;
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // may be null: a state that holds still
    float speed = 1;
};

struct AnimatorCondition {
    std::string parameter;
    bool equals = true;
};

struct AnimatorTransition {
    int from = -1;  // state index; -1: any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exitTime;
};

class AnimationCache;

class AnimatorController {
public:
    const std::vector<AnimatorParameter>& Parameters() const { return _parameters; }
    const std::vector<AnimatorState>& States() const { return _states; }
    const std::vector<AnimatorTransition>& Transitions() const { return _transitions; }
    int DefaultState() const { return _defaultState; }
    int FindState(std::string_view name) const;
    const AnimatorParameter* FindParameter(std::string_view name) const;

    // fileLabel names the source in error messages. Referenced clip resources
    // are taken from clips when given, else read.
    static std::shared_ptr<const AnimatorController> FromJson(const Json& json, const std::string& fileLabel,
                                                              std::string& error, AnimationCache* clips = nullptr);
    // Reads a controller resource; null when missing or malformed (logged).
    // AnimationCache keeps what a world has read.
    static std::shared_ptr<const AnimatorController> Load(const std::string& resourcePath,
                                                          AnimationCache* clips = nullptr);

private:
    std::vector<AnimatorParameter> _parameters;
    std::vector<AnimatorState> _states;
    std::vector<AnimatorTransition> _transitions;
    int _defaultState = 0;
};

}  // namespace Vell::Engine
