#pragma once
// A wait condition for frame tasks on the game clock: it remembers when it
// started and keeps waiting while now - start < waitTime.
//
//   WaitForTimer wait(clock, 2.0f);
//   co_await wait.Wait();   // checked once per frame, so ForceTick and
//                           // ResetTimer act on a wait in progress
#include "engine/core/GameClock.h"
#include "engine/core/Task.h"

namespace Vell::ChallengeUtility {

class WaitForTimer {
public:
    // Frame times that add up to waitTime only up to rounding still end the
    // wait on that frame.
    static constexpr double TimeTolerance = 1e-6;

    // The clock must outlive the timer. Starts now.
    WaitForTimer(const Engine::GameClock& clock, float waitTime);

    bool KeepWaiting() const;
    // Starts the wait again from now.
    void ResetTimer();
    // Moves the start back by waitTime, which ends a wait begun now.
    void ForceTick();

    // A task that returns once KeepWaiting is false (at once if it already is).
    // The timer must outlive the task.
    Engine::Task Wait();

    float WaitTime() const { return _waitTime; }
    double StartTime() const { return _startTime; }

private:
    const Engine::GameClock* _clock;
    float _waitTime;
    double _startTime;
};

}  // namespace Vell::ChallengeUtility
