#pragma once
// Band-limited (windowed-sinc) sample-rate conversion for mono signals.
#include <span>
#include <vector>

namespace Vell::Engine::Media {

// Converts `input` sampled at `fromRate` to `toRate`. Both rates must be
// positive; equal rates return a copy.
std::vector<float> Resample(std::span<const float> input, int fromRate, int toRate);

}  // namespace Vell::Engine::Media
