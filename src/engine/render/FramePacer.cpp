/*
 * Keeps a running deadline and sleeps towards it, rereading the clock after each sleep because a
 * sleep may end early or late. WaitForNextFrame moves the deadline one period on before it returns
 * and reports the time since its previous return. The caller can replace clock and sleep, and both
 * must then count in the same seconds.
 */
#include "engine/render/FramePacer.h"

#include <SDL2/SDL.h>

#include <cmath>

namespace Vell::Engine {

FramePacer::FramePacer(double framesPerSecond, Clock clock, Sleep sleep)
    : _period(framesPerSecond > 0 ? 1.0 / framesPerSecond : 1.0 / 60), _clock(std::move(clock)), _sleep(std::move(sleep)) {
    if (!_clock) {
        const double frequency = double(SDL_GetPerformanceFrequency());
        _clock = [frequency] { return double(SDL_GetPerformanceCounter()) / frequency; };
    }
    if (!_sleep) _sleep = &FramePacer::Delay;
}

bool FramePacer::Delay(double seconds) {
    if (seconds > 0) SDL_Delay(Uint32(std::lround(seconds * 1000)));
    return false;
}

void FramePacer::SetFramesPerSecond(double framesPerSecond) {
    // The negated test also turns away NaN.
    if (!(framesPerSecond > 0)) return;
    const double period = 1.0 / framesPerSecond;
    // Going from 60 to 20 per second moves the pending deadline 33.3 ms later.
    if (_deadline >= 0) _deadline += period - _period;
    _period = period;
}

double FramePacer::WaitForNextFrame() {
    double now = _clock();
    if (_deadline < 0) {
        _deadline = now + _period;
        _lastReturn = now;
    }
    if (now > _deadline + _period) _deadline = now;  // fell behind: no catch-up burst
    // Sleep in whole milliseconds; stop within half a millisecond of the deadline.
    for (int guard = 0; guard < 1000 && _deadline - now > 0.0005; ++guard) {
        const bool woken = _sleep(_deadline - now);
        now = _clock();
        if (woken) {
            // The period added below then counts from this early wake.
            _deadline = now;
            break;
        }
    }
    _deadline += _period;
    double delta = now - _lastReturn;
    _lastReturn = now;
    return delta;
}

}  // namespace Vell::Engine
