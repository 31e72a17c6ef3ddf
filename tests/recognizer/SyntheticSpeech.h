#pragma once
// Synthetic voices for tests and benchmarks: espeak-ng run without a shell.
#include <cstdint>
#include <string>
#include <vector>

namespace Vell::Testing {

struct Voice {
    std::string name = "en-us";  // espeak-ng voice, e.g. "en-us+f3"
    int wordsPerMinute = 160;
};

// Writes `text` spoken by `voice` to a WAV file at `path`; false when
// espeak-ng is missing or fails.
bool SynthesiseWav(const std::string& text, const Voice& voice, const std::string& path);

// The same, decoded to the capture format (16 kHz mono). Empty on failure.
std::vector<int16_t> Synthesise(const std::string& text, const Voice& voice);

// A fresh folder under the temporary folder, removed by the caller.
std::string MakeTempFolder(const std::string& prefix);

}  // namespace Vell::Testing
