#pragma once
// Plays the states of an AnimatorController on its object and the objects
// below it (see AnimationClip.h for what a clip can animate).
//
// Each frame (Update, on the game clock, or the unscaled clock with
// unscaledTime): first at most one transition is taken (see
// AnimatorController.h), then the current state's clip advances by the frame
// time x speed x the state's speed, its pose is applied and the events whose
// time was passed are called. Entering a state (Play, a transition, the
// default state at wake-up) applies the pose at time 0 and calls the events
// at time 0 at once.
//
// Events call the named method on the components of the animator's own
// object: a method registered with the component registry (with the event's
// argument, if it takes one) or a registered message handler (the argument
// as text). When a clip that does not loop reaches its end, onClipEnd is
// raised once with the state's name (scene-bound and code listeners); a clip
// of length 0 is a pose, already at its end, and raises nothing.
// Callbacks may Play or set parameters; the rest of the old state's events
// are then dropped.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Object.h"

namespace Vell::Engine {

class Animator : public Component {
public:
    // The identifier of a state or parameter name (stable 32-bit FNV-1a of its UTF-8).
    static int StringToHash(std::string_view name);

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return _controller.get(); }

    // Enters a state now. False (logged) for an unknown state.
    bool Play(std::string_view stateName);
    bool Play(int stateHash);
    void SetBool(std::string_view name, bool value);
    void SetBool(int hash, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // "" before a state was entered.
    const std::string& CurrentStateName() const;
    bool IsInState(std::string_view name) const { return CurrentStateName() == name; }
    // Seconds into the current state, and as a fraction of its clip.
    double StateTime() const { return _time; }
    float NormalizedTime() const;
    // The current state's clip (not looping) has reached its end.
    bool ClipEnded() const { return _ended; }

    EditorEvent<std::string>& OnClipEnd() { return _onClipEnd; }

    // Advances the current state by dt seconds (Update does this each frame).
    void Advance(double dt);

protected:
    void Awake() override;
    void Update() override;

private:
    friend void RegisterAnimComponents();
    // For scene-bound events (text arguments).
    void PlayNamed(const std::string& state) { Play(state); }
    void SetTriggerNamed(const std::string& name) { SetTrigger(name); }
    void ResetTriggerNamed(const std::string& name) { ResetTrigger(name); }
    void Enter(int state);
    bool TryTransition();
    void Sample(double time);
    void FireEvents(double from, double to, bool includeFrom);
    void CallEvent(const AnimationEvent& event);
    int ParameterIndex(std::string_view name) const;
    int ParameterIndex(int hash) const;
    void WarnOnce(const std::string& text);

    ResourcePath _controllerPath;
    bool _unscaledTime = false;
    float _speed = 1;
    EditorEvent<std::string> _onClipEnd;

    std::shared_ptr<const AnimatorController> _controller;
    std::vector<bool> _values;
    std::vector<int> _parameterHashes;
    int _state = -1;
    double _time = 0;
    bool _ended = false;
    unsigned _generation = 0;
    std::vector<Weak<GameObject>> _targets;  // one per track of the current clip
    std::set<std::string> _warned;
};

}  // namespace Vell::Engine
