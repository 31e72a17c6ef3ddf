#include "engine/media/playback/AudioSystem.h"

namespace Vell::Engine {
AudioSystem::AudioSystem(MessageQueue& mainThread, bool headless)
    : _mainThread(mainThread),
      _output(MakeAudioOutput(_mixer, headless)),
      _players(std::make_unique<MusicPlayers>(_mixer, mainThread)) {
    _output->Start();
}

int AudioSystem::AddShutdownListener(std::function<void()> listener) {
    const int id = _nextListenerId++;
    _shutdownListeners.emplace(id, std::move(listener));
    return id;
}

void AudioSystem::RemoveShutdownListener(int id) { _shutdownListeners.erase(id); }

AudioSystem::~AudioSystem() {
    _output->Stop();  // no mixing (and no posting) from here on
    auto listeners = std::move(_shutdownListeners);
    _shutdownListeners.clear();
    for (auto& [id, listener] : listeners) listener();
    _players.reset();
    _output.reset();
}

}  // namespace Vell::Engine
