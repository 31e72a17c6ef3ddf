#pragma once
// An audio input fed with whole recordings instead of a live device: the
// script driver's "say_wav", the command-line recogniser and tests.
// A clip queued while a period is running joins that period; one queued
// between periods waits for the next Start(). Like a microphone, a running
// period is not exhausted when its clips run out: more may be said until Stop.
#include <deque>
#include <mutex>
#include <vector>

#include "engine/media/capture/AudioInput.h"

namespace Vell::Engine::Media {

class QueuedAudioInput : public IAudioInput {
public:
    // Queues samples already in the capture format. Any thread.
    void Enqueue(std::vector<int16_t> samples);
    // Decodes a WAV file and queues it. On failure logs an error naming the
    // file and the reason, queues nothing and returns false. Any thread.
    bool EnqueueWavFile(const std::string& path);

    bool Start() override;
    std::size_t Read(std::span<int16_t> out) override;
    void Stop() override;
    bool Exhausted() const override;
    std::string Describe() const override { return "queued recordings"; }

    // Samples waiting for the next period (not yet started).
    std::size_t PendingSamples() const;

private:
    mutable std::mutex _mutex;
    bool _running = false;
    std::deque<int16_t> _current;  // the running (or stopped, undrained) period
    std::vector<int16_t> _next;    // queued for the next period
};

}  // namespace Vell::Engine::Media
