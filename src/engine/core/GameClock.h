#pragma once
// The game clock: scaled game time (stands still at time scale 0) and
// unscaled real time, advanced once per frame by the frame loop.
#include <cstdint>

namespace Vell::Engine {

class GameClock {
public:
    void Advance(double unscaledDelta) {
        _unscaledDeltaTime = unscaledDelta;
        _deltaTime = unscaledDelta * _timeScale;
        _unscaledTime += unscaledDelta;
        _time += _deltaTime;
        ++_frameCount;
    }

    double Time() const { return _time; }
    double DeltaTime() const { return _deltaTime; }
    double UnscaledTime() const { return _unscaledTime; }
    double UnscaledDeltaTime() const { return _unscaledDeltaTime; }
    float TimeScale() const { return _timeScale; }
    void SetTimeScale(float scale) { _timeScale = scale < 0 ? 0 : scale; }
    // Frames begun so far; the first frame is frame 1.
    uint64_t FrameCount() const { return _frameCount; }

private:
    double _time = 0;
    double _deltaTime = 0;
    double _unscaledTime = 0;
    double _unscaledDeltaTime = 0;
    float _timeScale = 1;
    uint64_t _frameCount = 0;
};

}  // namespace Vell::Engine
