#pragma once
// WAV (RIFF) decoding into the capture format: 16 kHz mono signed 16-bit.
// Accepts PCM 8/16/24/32-bit, IEEE float 32/64-bit and the extensible header,
// any channel count (averaged to mono) and any sample rate (resampled).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Vell::Engine::Media {

struct WavDecodeResult {
    bool ok = false;
    std::string error;             // why decoding failed, for a log line
    std::vector<int16_t> samples;  // 16 kHz mono
    int sourceRate = 0;
    int sourceChannels = 0;
};

// Decodes a whole file held in memory.
WavDecodeResult DecodeWav(std::span<const uint8_t> bytes);

// Reads and decodes a file; a missing or unreadable file is an error result.
WavDecodeResult ReadWavFile(const std::string& path);

// Writes 16-bit mono PCM (used by tests and tools); false when the file
// cannot be written.
bool WriteWavFile(const std::string& path, std::span<const int16_t> samples, int sampleRate);

}  // namespace Vell::Engine::Media
