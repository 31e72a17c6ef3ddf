#pragma once
// One interface for every source of the learner's voice: the microphone, a WAV
// file, or clips queued by a script. Samples are always 16 kHz, mono, signed
// 16-bit, whatever the source delivers.
//
// Threading: an input is used by one consumer thread (the recogniser worker).
// Sources that are filled from elsewhere (the capture callback, a script) lock
// internally, so Enqueue-style calls may come from any thread.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Vell::Engine::Media {

inline constexpr int CaptureSampleRate = 16000;

class IAudioInput {
public:
    virtual ~IAudioInput() = default;

    // Begins a capture period. Returns false (after logging why) when the
    // source cannot deliver audio; the period then yields no samples.
    virtual bool Start() = 0;

    // Copies up to out.size() samples that are available now and returns how
    // many were copied. Never blocks.
    virtual std::size_t Read(std::span<int16_t> out) = 0;

    // Ends the capture period. Samples captured before the call stay readable;
    // nothing captured after it is delivered.
    virtual void Stop() = 0;

    // True when the current period will deliver no more samples: stopped and
    // drained, or a finite source played to its end.
    virtual bool Exhausted() const = 0;

    // Short name for log lines ("microphone", "WAV file x.wav").
    virtual std::string Describe() const = 0;
};

}  // namespace Vell::Engine::Media
