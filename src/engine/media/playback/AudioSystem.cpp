/*
 * Wires mixer, output and players together and starts the output in the constructor body, once the
 * objects that it and its mixing depend on exist.
 */
#include "engine/media/playback/AudioSystem.h"

namespace Vell::Engine {
AudioSystem::AudioSystem(MessageQueue& mainThread, bool headless)
    : _mainThread(mainThread),
      _output(MakeAudioOutput(_mixer, headless)),
      _players(std::make_unique<MusicPlayers>(_mixer, mainThread)) {
    _output->Start();
}

Rx::Subscription AudioSystem::AddShutdownListener(std::function<void()> listener) {
    return _shutdownListeners.Add(std::move(listener));
}

AudioSystem::~AudioSystem() {
    _output->Stop();  // no mixing (and no posting) from here on
    _shutdownListeners.Invoke();
    // The players' destructor still calls into the mixer, which is a member and so outlives this
    // body.
    _players.reset();
    _output.reset();
}

}  // namespace Vell::Engine
