#pragma once
// A one-shot timer: a frame task on its owner waits waitTime seconds of game
// time once and then calls the callback.
//
// Contract: the task is the owner's, so it stops when the owner is disabled
// or destroyed; destroying the timer stops it too. The timer must not
// outlive the world of its owner. Not copyable or movable (the task refers
// to it).
#include <functional>

#include "content/utilities/WaitForTimer.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Vell::ChallengeUtility {

class ActionTimer {
public:
    ActionTimer(float waitTime, Engine::Component& owner, std::function<void()> finishedCallBack);
    ~ActionTimer();
    ActionTimer(const ActionTimer&) = delete;
    ActionTimer& operator=(const ActionTimer&) = delete;

    void StopTimer();
    // Starts the wait again from now (the running task keeps waiting).
    void ResetTime();
    // Stops, resets and starts the task again.
    void RestartTimer();
    // Ends the current wait on the next frame check.
    void ForceTick();

    bool IsRunning() const;

private:
    void StartTimer();
    Engine::Task Run();

    Engine::Weak<Engine::Component> _owner;
    WaitForTimer _wait;
    std::function<void()> _finishedCallBack;
    Engine::TaskHandle _task;
};

}  // namespace Vell::ChallengeUtility
