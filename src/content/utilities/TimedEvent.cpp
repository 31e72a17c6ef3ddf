/*
 * Turns the callback of an ActionTimer into an editor event; Start creates the timer and OnDestroy
 * releases it.
 */
#include "content/utilities/TimedEvent.h"

namespace Vell::ChallengeUtility {

void TimedEvent::Start() {
    _timer = std::make_unique<ActionTimer>(_frequency, *this, [this] { Tick(); });
    if (_tickOnStart) _timer->ForceTick();
}

void TimedEvent::Tick() {
    // Tick is public and may be called before Start has made the timer; the event is then still
    // raised.
    if (_timer) {
        if (_repeat) _timer->RestartTimer();
        else _timer->StopTimer();
    }
    _onTick.Invoke();
}

void TimedEvent::OnDestroy() { _timer.reset(); }

}  // namespace Vell::ChallengeUtility
