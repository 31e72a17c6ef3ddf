/*
 * Turns elapsed game time into mixed audio. Advance works out how many whole frames are due, and
 * Pull mixes them block by block into one reused buffer, passing each block to the capture
 * callback when one is set.
 */
#include "engine/media/playback/VirtualAudioOutput.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/media/playback/Mixer.h"

namespace Vell::Engine {

VirtualAudioOutput::VirtualAudioOutput(Mixer& mixer) : _mixer(mixer), _block(kBlockFrames * kMixChannels) {}

bool VirtualAudioOutput::Start() {
    if (!_running) Log::Info("Audio output: virtual device (audio follows game time)");
    _running = true;
    return true;
}

void VirtualAudioOutput::Stop() { _running = false; }

void VirtualAudioOutput::Advance(double seconds) {
    if (!_running || !(seconds > 0.0)) return;
    const double exact = seconds * kMixSampleRate + _fraction;
    // Carries the remainder: at 48000 Hz, steps of 1/90 s give 533, 533, then 534 frames. The 1e-9
    // keeps rounding error from losing a frame.
    const double whole = std::floor(exact + 1e-9);
    _fraction = exact - whole;
    Pull(static_cast<int64_t>(whole));
}

void VirtualAudioOutput::Pull(int64_t frames) {
    while (frames > 0) {
        const size_t count = static_cast<size_t>(std::min<int64_t>(frames, kBlockFrames));
        _mixer.Mix(_block.data(), count);
        if (_capture) _capture(_block.data(), count);
        frames -= static_cast<int64_t>(count);
        _framesConsumed += static_cast<int64_t>(count);
    }
}

}  // namespace Vell::Engine
