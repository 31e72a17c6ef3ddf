/*
 * Keeps the list of voices under one mutex and, for each block an output asks for, sums them into
 * a cleared buffer, drops those that have ended, then applies gain and clipping. The frame count
 * grows with each block, silent ones included, so it works as a clock.
 */
#include "engine/media/playback/Mixer.h"

#include <algorithm>

namespace Vell::Engine {

void Mixer::Add(std::shared_ptr<Voice> voice) {
    if (!voice) return;
    {
        std::lock_guard lock(_mutex);
        // MusicPlayers::Play also adds a player that is still playing; a second entry would be
        // mixed twice per block.
        if (std::find(_voices.begin(), _voices.end(), voice) != _voices.end()) return;
        _voices.push_back(std::move(voice));
    }
    _voiceAdded.Invoke();
}

Rx::Subscription Mixer::AddVoiceAddedListener(std::function<void()> listener) {
    return _voiceAdded.Add(std::move(listener));
}

void Mixer::Remove(const std::shared_ptr<Voice>& voice) {
    std::lock_guard lock(_mutex);
    _voices.erase(std::remove(_voices.begin(), _voices.end(), voice), _voices.end());
}

bool Mixer::Contains(const std::shared_ptr<Voice>& voice) const {
    std::lock_guard lock(_mutex);
    return std::find(_voices.begin(), _voices.end(), voice) != _voices.end();
}

size_t Mixer::VoiceCount() const {
    std::lock_guard lock(_mutex);
    return _voices.size();
}

void Mixer::SetMasterGain(float gain) {
    std::lock_guard lock(_mutex);
    _masterGain = std::max(0.0f, gain);
}

void Mixer::Mix(float* out, size_t frames) {
    std::lock_guard lock(_mutex);
    std::fill(out, out + frames * kMixChannels, 0.0f);
    _finished.clear();
    for (const auto& voice : _voices) {
        if (!voice->MixInto(out, frames)) _finished.push_back(voice);
    }
    if (!_finished.empty()) {
        // Ended voices are erased after the loop, since erasing inside it would invalidate its
        // iterators.
        _voices.erase(std::remove_if(_voices.begin(), _voices.end(),
                                     [this](const auto& v) {
                                         return std::find(_finished.begin(), _finished.end(), v) != _finished.end();
                                     }),
                      _voices.end());
        for (const auto& voice : _finished) voice->Finished();
        _finished.clear();
    }
    // Gain comes before the clip: two samples of 0.8 at gain 0.5 give 0.8, while clipping the sum
    // first would give 0.5.
    for (size_t i = 0; i < frames * kMixChannels; ++i) out[i] = std::clamp(out[i] * _masterGain, -1.0f, 1.0f);
    _framesMixed += static_cast<int64_t>(frames);
}

}  // namespace Vell::Engine
