#pragma once
// The one sample format of the mixer and every output: 48 kHz, stereo,
// interleaved 32-bit float (left, right, left, right, ...).
#include <cstdint>

namespace Vell::Engine {

inline constexpr int kMixSampleRate = 48000;
inline constexpr int kMixChannels = 2;

inline constexpr int64_t MsToFrames(int64_t ms) { return ms * kMixSampleRate / 1000; }
inline constexpr int64_t FramesToMs(int64_t frames) { return frames * 1000 / kMixSampleRate; }

}  // namespace Vell::Engine
