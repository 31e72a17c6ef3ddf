#pragma once
// Synthetic voices for tests and benchmarks: espeak-ng or Festival run
// without a shell, and sox for recording conditions (speed, pitch, rooms).
#include <cstdint>
#include <string>
#include <vector>

namespace Vell::Testing {

enum class Synthesiser { Espeak, Festival };

struct Voice {
    std::string name = "en-us";  // espeak-ng voice ("en-us+f3") or Festival voice ("kal_diphone")
    int wordsPerMinute = 160;    // espeak-ng only
    Synthesiser synthesiser = Synthesiser::Espeak;
};

// Writes `text` spoken by `voice` to a WAV file at `path`; false when the
// synthesiser is missing or fails.
bool SynthesiseWav(const std::string& text, const Voice& voice, const std::string& path);

// The same, decoded to the capture format (16 kHz mono). Empty on failure.
std::vector<int16_t> Synthesise(const std::string& text, const Voice& voice);

// `samples` (16 kHz mono) through sox with these effects ("tempo", "1.1",
// "reverb", "50"…); empty when sox is missing or fails.
std::vector<int16_t> SoxEffects(const std::vector<int16_t>& samples, const std::vector<std::string>& effects);

// Runs a program found on PATH with these arguments (argv[0] first), its
// standard input from /dev/null; true when it exits with status 0.
bool RunProgram(std::vector<std::string> args);

// A fresh folder under the temporary folder, removed by the caller; throws
// std::runtime_error when none can be made.
std::string MakeTempFolder(const std::string& prefix);

}  // namespace Vell::Testing
