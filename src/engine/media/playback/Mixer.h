#pragma once
// Device-free mixer: sums its voices into interleaved stereo float at 48 kHz
// and keeps the audio clock (frames mixed so far). An output (SDL device or the
// virtual output) calls Mix from its own thread; voices are added and removed
// from the main thread.
//
// Locking: Mix holds the mixer lock while it calls the voices; a voice's
// MixInto and Finished run under it and must not call back into the mixer.
// Lock order is mixer, then a voice's own lock.
//
// Voice-added listeners run on the thread that added the voice (the main
// thread), after the voice is in the mixer and outside the mixer lock, so a
// listener may start the output that will mix it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/media/playback/AudioFormat.h"
#include "engine/rx/ListenerList.h"

namespace Vell::Engine {

class Voice {
public:
    virtual ~Voice() = default;
    // Adds up to `frames` frames of this voice into `out` (already holding the
    // other voices). Returns false when the voice has finished; the mixer then
    // drops it and calls Finished once.
    virtual bool MixInto(float* out, size_t frames) = 0;
    virtual void Finished() {}
};

class Mixer {
public:
    // Adding a voice that is already mixed does nothing (and tells no listener).
    void Add(std::shared_ptr<Voice> voice);
    Rx::Subscription AddVoiceAddedListener(std::function<void()> listener);
    void Remove(const std::shared_ptr<Voice>& voice);
    bool Contains(const std::shared_ptr<Voice>& voice) const;
    size_t VoiceCount() const;

    void SetMasterGain(float gain);

    // Overwrites `out` with `frames` mixed frames (clipped to [-1, 1]) and
    // advances the clock.
    void Mix(float* out, size_t frames);

    int64_t FramesMixed() const { return _framesMixed.load(); }
    double Seconds() const { return static_cast<double>(FramesMixed()) / kMixSampleRate; }

private:
    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<Voice>> _voices;
    std::vector<std::shared_ptr<Voice>> _finished;  // reused by Mix
    float _masterGain = 1.0f;
    std::atomic<int64_t> _framesMixed{0};
    Rx::ListenerList<> _voiceAdded;
};

}  // namespace Vell::Engine
