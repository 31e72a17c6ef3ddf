#pragma once
// Shared pieces of the audio tests: log capture, the generated test clips,
// small files written on the fly, and a stepped frame loop on the virtual output.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/core/MessageQueue.h"
#include "engine/log/Log.h"
#include "engine/media/playback/Mixer.h"
#include "engine/media/playback/VirtualAudioOutput.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace Vell::Engine::Testing {

using Vell::Testing::LogCapture;

// Resources root made by the build: Audio/Dialogue/TestLineNN.m4a and Audio/SFX.
inline std::filesystem::path AudioTestRoot() { return VELL_AUDIO_TEST_ROOT; }
inline std::filesystem::path TestLine(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "TestLine%02d.m4a", n);
    return AudioTestRoot() / "Audio" / "Dialogue" / name;
}
inline std::filesystem::path Effect(const std::string& name) {
    return AudioTestRoot() / "Audio" / "SFX" / (name + ".m4a");
}

// A temporary folder that also writes the small files the audio tests feed in.
class TempFolder : public Vell::Testing::TempFolder {
public:
    TempFolder() : Vell::Testing::TempFolder("vell-audio-test") {}

    std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
        auto file = Path() / name;
        Vell::Testing::WriteFile(file, bytes);
        return file;
    }
    // The first `keep` (fraction) of another file's bytes.
    std::filesystem::path WriteTruncated(const std::string& name, const std::filesystem::path& from, double keep) const {
        std::ifstream in(from, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.resize(static_cast<size_t>(static_cast<double>(bytes.size()) * keep));
        return Write(name, bytes);
    }
    // A 16-bit PCM WAV file whose samples are sample(i) for channel-interleaved index i.
    template <typename SampleFn>
    std::filesystem::path WriteWav(const std::string& name, int rate, int channels, int frames, SampleFn sample) const {
        std::string data;
        auto put16 = [&data](uint16_t v) { data.push_back(char(v & 0xff)); data.push_back(char(v >> 8)); };
        auto put32 = [&](uint32_t v) { put16(uint16_t(v & 0xffff)); put16(uint16_t(v >> 16)); };
        const uint32_t bytes = uint32_t(frames) * uint32_t(channels) * 2;
        data += "RIFF"; put32(36 + bytes); data += "WAVEfmt "; put32(16); put16(1); put16(uint16_t(channels));
        put32(uint32_t(rate)); put32(uint32_t(rate * channels * 2)); put16(uint16_t(channels * 2)); put16(16);
        data += "data"; put32(bytes);
        for (int i = 0; i < frames * channels; ++i) put16(uint16_t(int16_t(sample(i))));
        return Write(name, data);
    }
};

// The frame loop's audio part: each Step advances the virtual output by one
// frame of game time, then delivers the main-thread messages.
struct SteppedAudio {
    static constexpr double kFrame = 1.0 / 60.0;
    MessageQueue queue;
    Mixer mixer;
    VirtualAudioOutput output{mixer};
    double time = 0.0;

    SteppedAudio() { output.Start(); }
    void Step() {
        time += kFrame;
        output.Advance(kFrame);
        queue.Drain(nullptr);
    }
    // Steps until `done` holds or `seconds` of game time have passed; true when it held.
    template <typename Predicate>
    bool StepUntil(Predicate done, double seconds) {
        const double end = time + seconds;
        while (!done()) {
            if (time >= end) return false;
            Step();
        }
        return true;
    }
    void StepFor(double seconds) {
        const double end = time + seconds - 1e-9;
        while (time < end) Step();
    }
};

}  // namespace Vell::Engine::Testing
