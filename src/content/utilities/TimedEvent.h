#pragma once
// A scene component that raises an event after a number of seconds.
//
// Editor values: "_frequency" (seconds, default 1), "_repeat",
// "_tickOnStart" and the event "_onTick". When it starts it creates an
// ActionTimer of _frequency seconds calling Tick; with _tickOnStart the
// first tick comes on the next frame. Tick stops the timer unless
// _repeat; a repeating event starts its timer again after every tick, so it
// ticks every _frequency seconds while the component is active.
#include <memory>

#include "content/utilities/ActionTimer.h"
#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"

namespace Vell::ChallengeUtility {

class TimedEvent : public Engine::Component {
public:
    void Tick();

    Engine::EditorEvent<>& OnTick() { return _onTick; }
    ActionTimer* Timer() const { return _timer.get(); }

    float _frequency = 1.0f;
    bool _repeat = false;
    bool _tickOnStart = false;
    Engine::EditorEvent<> _onTick;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::unique_ptr<ActionTimer> _timer;
};

}  // namespace Vell::ChallengeUtility
