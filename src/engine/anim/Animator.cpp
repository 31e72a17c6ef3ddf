/*
 * Plays one state of a controller at a time and writes its clip's curve values into the owner and
 * objects below it. Update first looks for a transition, then moves time on, samples the curves,
 * fires the events passed and finally reports the end of the clip. Enter starts a state, whether
 * from Play, a transition or SetController. Event handlers may change the state in the middle of
 * this, so Enter raises _generation and the running code compares it. _values and _parameterHashes
 * run parallel to the controller's parameters, _targets to the clip's tracks.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/anim/AnimationCache.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace Vell::Engine {

namespace {

// In seconds. Summed frame steps can stop a rounding error short of the length, and this lets them
// count as the end.
constexpr double kEndTolerance = 1e-6;

// Sets missing when the needed component is absent but never clears it, so the caller must pass it
// in as false.
void ApplyProperty(GameObject& target, AnimatedProperty property, float value, bool& missing) {
    RectTransform& r = target.Rect();
    switch (property) {
        case AnimatedProperty::PositionX: r.anchoredPosition.x = value; return;
        case AnimatedProperty::PositionY: r.anchoredPosition.y = value; return;
        case AnimatedProperty::ScaleX: r.localScale.x = value; return;
        case AnimatedProperty::ScaleY: r.localScale.y = value; return;
        case AnimatedProperty::Rotation: r.localRotation = value; return;
        case AnimatedProperty::SizeX: r.sizeDelta.x = value; return;
        case AnimatedProperty::SizeY: r.sizeDelta.y = value; return;
        case AnimatedProperty::AnchorMinX: r.anchorMin.x = value; return;
        case AnimatedProperty::AnchorMinY: r.anchorMin.y = value; return;
        case AnimatedProperty::AnchorMaxX: r.anchorMax.x = value; return;
        case AnimatedProperty::AnchorMaxY: r.anchorMax.y = value; return;
        case AnimatedProperty::Alpha:
            if (auto* group = target.GetComponent<CanvasGroup>()) group->SetAlpha(value);
            else missing = true;
            return;
        case AnimatedProperty::ColorR:
        case AnimatedProperty::ColorG:
        case AnimatedProperty::ColorB:
        case AnimatedProperty::ColorA: {
            auto* graphic = target.GetComponent<Graphic>();
            if (!graphic) {
                missing = true;
                return;
            }
            // A track holds one channel, so the current colour is read, changed in that channel
            // and written back. Tracks for the other channels keep their effect.
            Color c = graphic->GetColor();
            float v = std::clamp(value, 0.0f, 1.0f);
            if (property == AnimatedProperty::ColorR) c.r = v;
            else if (property == AnimatedProperty::ColorG) c.g = v;
            else if (property == AnimatedProperty::ColorB) c.b = v;
            else c.a = v;
            graphic->SetColor(c);
            return;
        }
    }
}

}  // namespace

// The 32-bit FNV-1a hash of the name. The same name gives the same id in every run; the id may be
// negative, so it is no index.
int Animator::StringToHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    // Read as unsigned char so that bytes above 127 are not sign-extended before the XOR.
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

void Animator::Awake() {
    // A controller already set from code takes precedence over the path.
    if (!_controller && !_controllerPath.Empty()) {
        auto controller = GetWorld().Services().GetOrEmplace<AnimationCache>().Controller(_controllerPath.path);
        if (!controller) Log::Error("Animator on '" + Owner().Path() + "': no usable controller " + _controllerPath.path);
        SetController(std::move(controller));
    }
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    _controller = std::move(controller);
    _values.clear();
    _parameterHashes.clear();
    _state = -1;
    _targets.clear();
    if (!_controller) return;
    // The values must be filled before Enter, because events at time 0 fire there and their
    // handlers may set parameters.
    for (auto& parameter : _controller->Parameters()) {
        // Only a Bool takes its default; a trigger starts unset.
        _values.push_back(parameter.type == AnimatorParameter::Type::Bool && parameter.defaultValue);
        _parameterHashes.push_back(StringToHash(parameter.name));
    }
    Enter(_controller->DefaultState());
}

const std::string& Animator::CurrentStateName() const {
    // Static, so the returned reference stays valid when there is no state.
    static const std::string kNone;
    if (!_controller || _state < 0) return kNone;
    return _controller->States()[_state].name;
}

float Animator::NormalizedTime() const {
    if (!_controller || _state < 0) return 0;
    auto& clip = _controller->States()[_state].clip;
    // A state without a clip stays at 0, while a finished pose counts as 1. For a looping clip the
    // result keeps growing: 1.25 s of a 0.5 s clip gives 2.5.
    if (!clip || clip->Length() <= 0) return _ended ? 1.0f : 0.0f;
    return static_cast<float>(_time / clip->Length());
}

void Animator::WarnOnce(const std::string& text) {
    // The set holds the texts already logged, so a fault that recurs every frame is reported once
    // per animator.
    if (_warned.insert(text).second) Log::Warning("Animator on '" + Owner().Path() + "': " + text);
}

int Animator::ParameterIndex(std::string_view name) const {
    if (!_controller) return -1;
    auto& parameters = _controller->Parameters();
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// The hash list is empty without a controller, so the loop then falls through to -1. If two names
// share a hash, the first one is found.
int Animator::ParameterIndex(int hash) const {
    for (size_t i = 0; i < _parameterHashes.size(); ++i) {
        if (_parameterHashes[i] == hash) return static_cast<int>(i);
    }
    return -1;
}

void Animator::SetBool(std::string_view name, bool value) {
    int index = ParameterIndex(name);
    if (index < 0) return WarnOnce("no parameter '" + std::string(name) + "'");
    _values[index] = value;
}

void Animator::SetBool(int hash, bool value) {
    int index = ParameterIndex(hash);
    if (index < 0) return WarnOnce("no parameter with id " + std::to_string(hash));
    _values[index] = value;
}

bool Animator::GetBool(std::string_view name) const {
    int index = ParameterIndex(name);
    // An unknown name reads as false, without the warning SetBool gives.
    return index >= 0 && _values[index];
}

// A trigger is stored as a bool that stays true until a transition uses it or ResetTrigger clears
// it.
void Animator::SetTrigger(std::string_view name) { SetBool(name, true); }
void Animator::ResetTrigger(std::string_view name) { SetBool(name, false); }

bool Animator::Play(std::string_view stateName) {
    int state = _controller ? _controller->FindState(stateName) : -1;
    if (state < 0) {
        Log::Error("Animator on '" + Owner().Path() + "': no state '" + std::string(stateName) + "'");
        return false;
    }
    // Playing the current state again restarts it from time 0.
    Enter(state);
    return true;
}

bool Animator::Play(int stateHash) {
    if (_controller) {
        auto& states = _controller->States();
        for (size_t i = 0; i < states.size(); ++i) {
            if (StringToHash(states[i].name) == stateHash) {
                Enter(static_cast<int>(i));
                return true;
            }
        }
    }
    Log::Error("Animator on '" + Owner().Path() + "': no state with id " + std::to_string(stateHash));
    return false;
}

void Animator::Enter(int state) {
    _state = state;
    _time = 0;
    _ended = false;
    // Raised before anything is sampled or fired, so an outer FireEvents or Advance sees that its
    // state has been replaced.
    ++_generation;
    _targets.clear();
    auto& clip = _controller->States()[state].clip;
    if (!clip) return;
    // A clip of no length is a pose: it is at its end at once, without the end hook.
    if (!clip->Loops() && clip->Length() <= 0) _ended = true;
    for (auto& track : clip->Tracks()) {
        GameObject* target = track.path.empty() ? &Owner() : Owner().FindChild(track.path);
        if (!target) WarnOnce("no object '" + track.path + "' to animate");
        // A target that was not found is stored as well, to keep _targets[i] in step with track i.
        _targets.emplace_back(target);
    }
    Sample(0);
    // The start is included just this once, for events at exactly 0. Later ranges leave their
    // start out, so no event on a boundary fires twice.
    FireEvents(0, 0, true);
}

void Animator::Sample(double time) {
    auto& clip = _controller->States()[_state].clip;
    if (!clip) return;
    auto& tracks = clip->Tracks();
    for (size_t i = 0; i < tracks.size() && i < _targets.size(); ++i) {
        GameObject* target = _targets[i].Get();
        // The object may have been destroyed since Enter looked it up; its track is then skipped.
        if (!target) continue;
        bool missing = false;
        ApplyProperty(*target, tracks[i].property, tracks[i].curve.Evaluate(static_cast<float>(time)), missing);
        if (missing) {
            bool alpha = tracks[i].property == AnimatedProperty::Alpha;
            WarnOnce("'" + target->Name() + "' has no " + (alpha ? "CanvasGroup" : "Graphic") + " to animate");
        }
    }
}

void Animator::FireEvents(double from, double to, bool includeFrom) {
    auto clip = _controller->States()[_state].clip;  // kept alive while callbacks run
    if (!clip || clip->Events().empty()) return;
    unsigned generation = _generation;
    double length = clip->Length();
    auto fireRange = [&](double offset) {
        for (auto& event : clip->Events()) {
            double at = offset + event.time;
            bool inside = (includeFrom ? at >= from : at > from) && at <= to;
            if (!inside) continue;
            CallEvent(event);
            // The handler entered a state, so the remaining events of the old one are dropped.
            if (generation != _generation) return false;
        }
        return true;
    };
    if (!clip->Loops() || length <= 0) {
        fireRange(0);
        return;
    }
    // Looping: every cycle the range touches, in order (bounded for very long steps).
    long first = static_cast<long>(std::floor(from / length));
    long last = static_cast<long>(std::floor(to / length));
    // With length 0.5 and an event at 0.1, a step from 0.4 to 0.7 touches cycles 0 and 1. The
    // event lies at 0.1, outside the range, and at 0.6, where it fires.
    for (long cycle = first; cycle <= last && cycle - first < 1000; ++cycle) {
        if (!fireRange(cycle * length)) return;
    }
}

void Animator::CallEvent(const AnimationEvent& event) {
    bool handled = false;
    // Copied: a handler may add or remove components.
    std::vector<Weak<Component>> components;
    for (auto& component : Owner().Components()) components.emplace_back(component.get());
    // The text form for ReceiveMessage: a string as it is, null as empty text, other values as
    // JSON, so 1 becomes "1".
    std::string text = event.argument.is_string() ? event.argument.get<std::string>()
                                                  : (event.argument.is_null() ? std::string() : event.argument.dump());
    for (auto& weak : components) {
        Component* component = weak.Get();
        // Tested just before each call, since an earlier handler may have destroyed or disabled
        // this component.
        if (!component || !component->Enabled()) continue;
        if (const ComponentTypeInfo* type = component->TypeInfo()) {
            if (const MethodInfo* method = type->FindMethod(event.method)) {
                // Set before the call, so a handler that throws still counts as a receiver. Its
                // error is logged and the next component gets its turn.
                handled = true;
                try {
                    method->invoke(*component, method->takesArgument ? event.argument : Json());
                } catch (const std::exception& error) {
                    Log::Error("Animation event '" + event.method + "' on '" + Owner().Path() + "' failed: " + error.what());
                }
                continue;
            }
        }
        if (component->ReceiveMessage(event.method, text)) handled = true;
    }
    if (!handled) WarnOnce("animation event '" + event.method + "' has no receiver");
}

// Takes the first transition in list order that holds, so the order is the priority, and takes at
// most one per call.
bool Animator::TryTransition() {
    if (!_controller || _state < 0) return false;
    for (auto& transition : _controller->Transitions()) {
        if (transition.from >= 0 && transition.from != _state) continue;
        // A negative from matches every state except the target itself; otherwise a Bool that
        // stays true would restart the target on each update.
        if (transition.from < 0 && transition.to == _state) continue;
        bool holds = true;
        for (auto& condition : transition.conditions) {
            int index = ParameterIndex(condition.parameter);
            bool trigger = _controller->Parameters()[index].type == AnimatorParameter::Type::Trigger;
            // A trigger condition ignores equals and holds only while the trigger is set.
            holds = holds && (trigger ? _values[index] : _values[index] == condition.equals);
        }
        // The exit time is in clip lengths: 0.9 on a 0.5 s clip is reached at 0.45 s. The small
        // margin absorbs float rounding.
        if (holds && transition.exitTime) holds = NormalizedTime() >= *transition.exitTime - 1e-6f;
        if (!holds) continue;
        // Only the triggers of the chosen transition are used up. This comes before Enter, so a
        // trigger set again by an event at time 0 is kept.
        for (auto& condition : transition.conditions) {
            int index = ParameterIndex(condition.parameter);
            if (_controller->Parameters()[index].type == AnimatorParameter::Type::Trigger) _values[index] = false;
        }
        Enter(transition.to);
        return true;
    }
    return false;
}

void Animator::Advance(double dt) {
    if (!_controller || _state < 0) return;
    auto clip = _controller->States()[_state].clip;
    if (!clip) return;
    double step = dt * _speed * _controller->States()[_state].speed;
    // Written this way to refuse NaN as well as zero and negative steps; clips do not run
    // backwards.
    if (!(step > 0)) return;
    double before = _time;
    unsigned generation = _generation;
    double length = clip->Length();
    if (clip->Loops() && length > 0) {
        _time += step;
        // Only the sample time wraps: at 1.2 s a 0.5 s clip is sampled at 0.2. _time itself runs
        // on, which FireEvents needs to count the cycles.
        Sample(std::fmod(_time, length));
        FireEvents(before, _time, false);
        return;
    }
    // A finished clip is no longer sampled, so other code can then change the same properties
    // without being overwritten.
    if (_ended) return;
    _time = std::min(_time + step, length);
    bool reachedEnd = _time >= length - kEndTolerance;
    if (reachedEnd) _time = length;
    Sample(_time);
    FireEvents(before, _time, false);
    // If an event handler entered a state, the end belongs to the old one: the hook is not called
    // and the new state is not marked as ended.
    if (generation != _generation || !reachedEnd) return;
    // Set before the hook, because a hook that calls Play clears it for the new state and a later
    // write would end that state at once.
    _ended = true;
    _onClipEnd.Invoke(_controller->States()[_state].name);
}

void Animator::Update() {
    GameClock& clock = GetWorld().Clock();
    double dt = _unscaledTime ? clock.UnscaledDeltaTime() : clock.DeltaTime();
    // Transitions come first, so a newly entered state already advances by this frame's time.
    TryTransition();
    Advance(dt);
}

}  // namespace Vell::Engine
