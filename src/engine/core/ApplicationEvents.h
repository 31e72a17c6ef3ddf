#pragma once
// The application's pause, resume and quit, for components that act on them
// (a world service: ApplicationEvents::Of(world)).
//
// The program reports them: pause when the window loses focus or is
// minimised, resume when it is back, quit once before the world is torn
// down. NotifyPause passes on changes only (losing focus and then being
// minimised is one pause); nothing is reported after quit. Listeners run in
// the order they were added, on the main thread, until their handle ends
// (a handle may outlive this object).
#include <functional>

#include "engine/rx/ListenerList.h"
#include "engine/rx/Subscription.h"

namespace Vell::Engine {

class World;

class ApplicationEvents {
public:
    // The world's entry, made when missing.
    static ApplicationEvents& Of(World& world);

    [[nodiscard]] Rx::Subscription AddPauseListener(std::function<void(bool paused)> listener) {
        return _pause.Add(std::move(listener));
    }
    [[nodiscard]] Rx::Subscription AddQuitListener(std::function<void()> listener) {
        return _quit.Add(std::move(listener));
    }

    void NotifyPause(bool paused) {
        if (_quitting || paused == _paused) return;
        _paused = paused;
        _pause.Invoke(paused);
    }
    void NotifyQuit() {
        if (_quitting) return;
        _quitting = true;
        _quit.Invoke();
    }

    bool Paused() const { return _paused; }
    bool Quitting() const { return _quitting; }

private:
    Rx::ListenerList<bool> _pause;
    Rx::ListenerList<> _quit;
    bool _paused = false;
    bool _quitting = false;
};

}  // namespace Vell::Engine
