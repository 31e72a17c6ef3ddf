#pragma once
// Paces a loop to a fixed frame rate by sleeping until the next frame is due
// (vsync cannot be relied on: without a display there is none). Deadlines
// advance by whole periods so the average rate holds; a loop that falls more
// than a frame behind starts afresh from now instead of racing to catch up.
#include <functional>

namespace Vell::Engine {

class FramePacer {
public:
    using Clock = std::function<double()>;          // seconds, monotonic
    // Sleeps about this many seconds; true when it woke early because
    // something (input) wants a frame now.
    using Sleep = std::function<bool(double)>;

    // Defaults: SDL's performance counter and Delay.
    explicit FramePacer(double framesPerSecond = 60, Clock clock = {}, Sleep sleep = {});

    // Sleeps until the next frame is due, or until the sleep wakes early:
    // that frame starts at once and the next is due a period after it.
    // Returns the seconds since the previous call returned (the first call:
    // one period, or less when woken early).
    double WaitForNextFrame();

    double Period() const { return _period; }

    // Takes effect at once: the frame already due moves by the difference
    // of the periods, so a slower rate waits longer for it and a faster one
    // brings it nearer (a frame due already runs at once).
    void SetFramesPerSecond(double framesPerSecond);

    // SDL_Delay in whole milliseconds; never wakes early.
    static bool Delay(double seconds);

private:
    double _period;
    Clock _clock;
    Sleep _sleep;
    double _deadline = -1;
    double _lastReturn = -1;
};

}  // namespace Vell::Engine
