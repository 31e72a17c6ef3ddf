#pragma once
// The program's audio: one mixer, one output and the music players, made once
// at start-up. Headless runs get the virtual output, others the SDL device
// (or SDL's dummy driver when no device opens).
//
// The frame loop calls Advance(unscaled frame time) once per frame, before it
// delivers the main-thread messages, so that a clip ending in this frame's
// audio reports its completion in the same frame. Completion and loaded
// callbacks arrive only through `mainThread` (the world's message queue).
//
// Lifetime: made after the world (it posts to the world's queue) and destroyed
// before it; the program lends it to the world's services for that time. Whoever holds players or effects from it registers a shutdown
// listener: the listeners run first thing in the destructor, while the mixer,
// output and players still exist, so that they can let go of them.
#include <functional>
#include <map>
#include <memory>

#include "engine/media/playback/AudioOutput.h"
#include "engine/media/playback/Mixer.h"
#include "engine/media/playback/MusicPlayers.h"
#include "engine/rx/ListenerList.h"

namespace Vell::Engine {

class MessageQueue;

class AudioSystem {
public:
    // Starts the output at once.
    AudioSystem(MessageQueue& mainThread, bool headless);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    void Advance(double seconds) { _output->Advance(seconds); }

    Rx::Subscription AddShutdownListener(std::function<void()> listener);

    Mixer& GetMixer() { return _mixer; }
    AudioOutput& Output() { return *_output; }
    MusicPlayers& Players() { return *_players; }
    MessageQueue& MainThread() { return _mainThread; }

private:
    MessageQueue& _mainThread;
    Mixer _mixer;
    std::unique_ptr<AudioOutput> _output;
    std::unique_ptr<MusicPlayers> _players;
    Rx::ListenerList<> _shutdownListeners;
};

}  // namespace Vell::Engine
