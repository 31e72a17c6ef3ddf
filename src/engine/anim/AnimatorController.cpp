/*
 * Turns a controller's JSON into a read-only AnimatorController and looks up its states and
 * parameters by name. Load reads the resource text, parses it and hands it to FromJson, which
 * checks and stores parameters, then states, then the default state and the transitions. That
 * order matters, because transitions name states and parameters that must already be stored. The
 * first problem throws a ParseError carrying a JSON path; FromJson turns it into an error text and
 * a null result, which Load logs. A caller thus gets a complete controller or none.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>

#include "engine/anim/AnimationCache.h"
#include "engine/json/JsonReader.h"
#include "engine/log/Log.h"
#include "engine/storage/Resources.h"
#include "engine/storage/StoredFile.h"

namespace Vell::Engine {

namespace {

// Carries the finished message, JSON path included, from any depth of the checks to the single
// catch in FromJson, so callers never see this type.
struct ParseError {
    std::string message;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw ParseError{where + ": " + what}; }

// Reads a required name. A missing member, one of another type and an empty string all fail alike,
// with the member's own path, as in "/states/0/name: expected a name".
std::string Text(const Json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get<std::string>().empty())
        Fail(where + "/" + key, "expected a name");
    return it->get<std::string>();
}

// Refuses members outside the known list, so a misspelt optional one such as "exittime" is an
// error and does not silently leave the default in place. Callers check first that the value is an
// object.
void OnlyMembers(const Json& object, std::initializer_list<const char*> known, const std::string& where) {
    for (auto& [key, value] : object.items()) {
        bool ok = false;
        for (const char* name : known) ok = ok || key == name;
        if (!ok) Fail(where + "/" + key, "unknown member");
    }
}

}  // namespace

// Linear search for the index that transitions and the default state store; -1 when no name
// matches. While FromJson is still reading states, it sees just the ones added so far.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < _states.size(); ++i) {
        if (_states[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// The pointer leads into the controller's own list, so it must not be kept longer than the
// controller. FromJson uses it purely as an existence test.
const AnimatorParameter* AnimatorController::FindParameter(std::string_view name) const {
    for (auto& parameter : _parameters) {
        if (parameter.name == name) return &parameter;
    }
    return nullptr;
}

// Writes error on failure and leaves it untouched on success. List positions in the paths count
// from 0, so "/transitions/1/to" is the second transition.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const Json& json, const std::string& fileLabel,
                                                                       std::string& error, AnimationCache* clips) {
    auto controller = std::make_shared<AnimatorController>();
    try {
        if (!json.is_object()) Fail("/", "expected a controller object");
        // The empty prefix makes a stray top-level member read "/member" and not "//member".
        OnlyMembers(json, {"parameters", "states", "defaultState", "transitions"}, "");
        if (auto it = json.find("parameters"); it != json.end()) {
            if (!it->is_array()) Fail("/parameters", "expected a list");
            for (size_t i = 0; i < it->size(); ++i) {
                std::string at = "/parameters/" + std::to_string(i);
                const Json& p = (*it)[i];
                if (!p.is_object()) Fail(at, "expected a parameter object");
                OnlyMembers(p, {"name", "type", "default"}, at);
                AnimatorParameter parameter;
                parameter.name = Text(p, "name", at);
                // Compared before the push_back below, so a parameter cannot match itself. Unique
                // names keep every lookup by name unambiguous.
                if (controller->FindParameter(parameter.name)) Fail(at + "/name", "a second parameter '" + parameter.name + "'");
                std::string type = p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : "bool";
                if (type == "trigger") parameter.type = AnimatorParameter::Type::Trigger;
                else if (type != "bool") Fail(at + "/type", "expected \"bool\" or \"trigger\"");
                if (auto d = p.find("default"); d != p.end()) {
                    if (!d->is_boolean()) Fail(at + "/default", "expected true or false");
                    parameter.defaultValue = d->get<bool>();
                }
                controller->_parameters.push_back(parameter);
            }
        }
        auto states = json.find("states");
        // At least one state is required, which makes the initial default index 0 valid when
        // "defaultState" is left out.
        if (states == json.end() || !states->is_array() || states->empty()) Fail("/states", "expected a list of states");
        for (size_t i = 0; i < states->size(); ++i) {
            std::string at = "/states/" + std::to_string(i);
            const Json& s = (*states)[i];
            if (!s.is_object()) Fail(at, "expected a state object");
            OnlyMembers(s, {"name", "clip", "speed"}, at);
            AnimatorState state;
            state.name = Text(s, "name", at);
            if (controller->FindState(state.name) >= 0) Fail(at + "/name", "a second state '" + state.name + "'");
            // No clip, or null, is accepted and leaves the pointer null. A string is a resource
            // path; anything else goes to the inline clip parser.
            if (auto clip = s.find("clip"); clip != s.end() && !clip->is_null()) {
                if (clip->is_string()) {
                    std::string path = clip->get<std::string>();
                    // Checked before the cache or the loader is given the path.
                    if (!Resources::IsSafeRelativePath(path)) Fail(at + "/clip", "unsafe resource path '" + path + "'");
                    state.clip = clips ? clips->Clip(path) : AnimationClip::Load(path);
                    if (!state.clip) Fail(at + "/clip", "no usable clip at '" + path + "'");
                } else {
                    std::string clipError;
                    // For state 2, "/: bad" becomes "/states/2/clip: bad" and "/tracks/0: bad"
                    // becomes "/states/2/clip/tracks/0: bad".
                    state.clip = AnimationClip::FromJson(*clip, clipError);
                    // The clip's own error starts with its JSON path ("/tracks/0: ...", or "/: ..." for the top).
                    if (!state.clip)
                        throw ParseError{at + "/clip" + (clipError.starts_with("/:") ? clipError.substr(1) : clipError)};
                }
            }
            if (auto speed = s.find("speed"); speed != s.end()) {
                // Tested as the float that is stored, so a number too large for a float is refused
                // too. Zero and negative speeds pass.
                if (!speed->is_number() || !std::isfinite(speed->get<float>())) Fail(at + "/speed", "expected a number");
                state.speed = speed->get<float>();
            }
            controller->_states.push_back(std::move(state));
        }
        if (auto it = json.find("defaultState"); it != json.end()) {
            if (!it->is_string()) Fail("/defaultState", "expected a state name");
            controller->_defaultState = controller->FindState(it->get<std::string>());
            if (controller->_defaultState < 0) Fail("/defaultState", "no state '" + it->get<std::string>() + "'");
        }
        if (auto it = json.find("transitions"); it != json.end()) {
            if (!it->is_array()) Fail("/transitions", "expected a list");
            for (size_t i = 0; i < it->size(); ++i) {
                std::string at = "/transitions/" + std::to_string(i);
                const Json& t = (*it)[i];
                if (!t.is_object()) Fail(at, "expected a transition object");
                OnlyMembers(t, {"from", "to", "conditions", "exitTime"}, at);
                AnimatorTransition transition;
                std::string from = Text(t, "from", at);
                // "any" skips the lookup and keeps from at -1. A failed lookup also gives -1, so
                // it must stop the load: otherwise a misspelt source would become a transition
                // from any state.
                if (from != "any") {
                    transition.from = controller->FindState(from);
                    if (transition.from < 0) Fail(at + "/from", "no state '" + from + "'");
                }
                std::string to = Text(t, "to", at);
                transition.to = controller->FindState(to);
                if (transition.to < 0) Fail(at + "/to", "no state '" + to + "'");
                if (auto conditions = t.find("conditions"); conditions != t.end()) {
                    if (!conditions->is_array()) Fail(at + "/conditions", "expected a list");
                    for (size_t k = 0; k < conditions->size(); ++k) {
                        std::string cat = at + "/conditions/" + std::to_string(k);
                        const Json& c = (*conditions)[k];
                        if (!c.is_object()) Fail(cat, "expected a condition object");
                        OnlyMembers(c, {"parameter", "equals"}, cat);
                        AnimatorCondition condition;
                        condition.parameter = Text(c, "parameter", cat);
                        // The condition keeps the name and not an index, so this is where a
                        // misspelt parameter is caught.
                        if (!controller->FindParameter(condition.parameter))
                            Fail(cat + "/parameter", "no parameter '" + condition.parameter + "'");
                        if (auto equals = c.find("equals"); equals != c.end()) {
                            if (!equals->is_boolean()) Fail(cat + "/equals", "expected true or false");
                            condition.equals = equals->get<bool>();
                        }
                        transition.conditions.push_back(condition);
                    }
                }
                if (auto exit = t.find("exitTime"); exit != t.end() && !exit->is_null()) {
                    // The negated comparison also refuses NaN, and isfinite refuses infinity. An
                    // exit time of 0 is allowed.
                    if (!exit->is_number() || !(exit->get<float>() >= 0) || !std::isfinite(exit->get<float>()))
                        Fail(at + "/exitTime", "expected a number of 0 or more");
                    transition.exitTime = exit->get<float>();
                }
                // Tests whether an exit time is present, not its value, so 0 is enough. With
                // neither, nothing would hold the transition back.
                if (transition.conditions.empty() && !transition.exitTime)
                    Fail(at, "a transition needs conditions or an exit time");
                controller->_transitions.push_back(std::move(transition));
            }
        }
    } catch (const ParseError& failure) {
        error = fileLabel + ": " + failure.message;
        return nullptr;
    }
    return controller;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& resourcePath,
                                                                   AnimationCache* clips) {
    std::shared_ptr<const AnimatorController> controller;
    std::string label = resourcePath + ".json";
    if (auto text = Resources::ReadText(resourcePath); !text) {
        Log::Error("Animator controller " + resourcePath + ": not found");
    } else {
        std::string error;
        try {
            // Text that is not valid JSON throws before the assignment, so controller is still
            // null in the catch below. Wrong content comes back as null, with error already
            // starting with the label.
            if (!(controller = FromJson(ParseJsonText(*text), label, error, clips)))
                Log::Error("Animator controller " + error);
        } catch (const JsonReadError& invalid) {
            Log::Error("Animator controller " + label + ": " + invalid.what());
        }
    }
    return controller;
}

}  // namespace Vell::Engine
