#include "content/utilities/ActionTimer.h"

#include "engine/core/World.h"

namespace Vell::ChallengeUtility {

ActionTimer::ActionTimer(float waitTime, Engine::Component& owner, std::function<void()> finishedCallBack)
    : _owner(&owner), _wait(owner.GetWorld().Clock(), waitTime), _finishedCallBack(std::move(finishedCallBack)) {
    StartTimer();
}

ActionTimer::~ActionTimer() { StopTimer(); }

void ActionTimer::StartTimer() {
    if (Engine::Component* owner = _owner.Get()) _task = owner->StartTask(Run(), "ActionTimer");
}

Engine::Task ActionTimer::Run() {
    co_await _wait.Wait();
    // Copied first: the callback may restart or destroy this timer.
    auto callback = _finishedCallBack;
    if (callback) callback();
}

void ActionTimer::StopTimer() {
    // Through the owner: once it is gone its tasks are gone with it.
    if (Engine::Component* owner = _owner.Get()) owner->StopTask(_task);
}

void ActionTimer::ResetTime() { _wait.ResetTimer(); }

void ActionTimer::RestartTimer() {
    StopTimer();
    _wait.ResetTimer();
    StartTimer();
}

void ActionTimer::ForceTick() { _wait.ForceTick(); }

bool ActionTimer::IsRunning() const { return _owner.Get() && _task.IsRunning(); }

}  // namespace Vell::ChallengeUtility
