#pragma once
// An output device without a device: it consumes the mixer's audio as game
// time passes. Advance(seconds) mixes round(seconds * 48000) frames (keeping
// the fraction for the next call) on the calling thread, in blocks of at most
// kBlockFrames, so voices finish during the Advance that covers their end.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/media/playback/AudioOutput.h"

namespace Vell::Engine {

class VirtualAudioOutput : public AudioOutput {
public:
    static constexpr size_t kBlockFrames = 256;
    // Receives each mixed block (interleaved stereo, `frames` frames).
    using Capture = std::function<void(const float* samples, size_t frames)>;

    explicit VirtualAudioOutput(Mixer& mixer);

    bool Start() override;
    void Stop() override;
    void Advance(double seconds) override;
    std::string Name() const override { return "virtual"; }

    // Mixes exactly `frames` frames (also while stopped: tests pull directly).
    void Pull(int64_t frames);
    void SetCapture(Capture capture) { _capture = std::move(capture); }
    int64_t FramesConsumed() const { return _framesConsumed; }

private:
    Mixer& _mixer;
    bool _running = false;
    double _fraction = 0.0;
    int64_t _framesConsumed = 0;
    std::vector<float> _block;
    Capture _capture;
};

}  // namespace Vell::Engine
