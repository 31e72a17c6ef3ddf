/*
 * Measures a wait as the clock's time less a stored start, so resetting or forcing it only moves
 * that start.
 */
#include "content/utilities/WaitForTimer.h"

namespace Vell::ChallengeUtility {

WaitForTimer::WaitForTimer(const Engine::GameClock& clock, float waitTime)
    : _clock(&clock), _waitTime(waitTime), _startTime(clock.Time()) {}

bool WaitForTimer::KeepWaiting() const { return _clock->Time() - _startTime < _waitTime - TimeTolerance; }

void WaitForTimer::ResetTimer() { _startTime = _clock->Time(); }

// With a wait of 2 begun at 10, a call at 10.5 moves the start to 8; 2.5 seconds have then passed
// and KeepWaiting is false.
void WaitForTimer::ForceTick() { _startTime -= _waitTime; }

Engine::Task WaitForTimer::Wait() {
    while (KeepWaiting()) co_await Engine::NextFrame{};
}

}  // namespace Vell::ChallengeUtility
