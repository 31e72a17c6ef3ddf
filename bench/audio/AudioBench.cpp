// vell-bench-audio: speed of the audio layer.
//
// decode_speed_ratio   ffmpeg's decode time / ours, on the same files in the
//                      same run (above 1: ours is faster). The files are the 40
//                      test lines and one long file made of them (the long file
//                      makes ffmpeg's start-up cost negligible); the figure is
//                      the long file's, the short files' total is printed too.
//                      ffmpeg: `ffmpeg -nostdin -i FILE -f null -`. Ours: open,
//                      decode and convert to 48 kHz stereo float.
// play_latency_ms      median time from Play of a loaded line to the moment the
//                      output device thread first mixes its samples (SDL
//                      output; the dummy driver when no sound card opens).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/MessageQueue.h"
#include "engine/log/Log.h"
#include "engine/media/playback/AudioDecoder.h"
#include "engine/media/playback/Mixer.h"
#include "engine/media/playback/MusicPlayers.h"
#include "engine/media/playback/SdlAudioOutput.h"

namespace {

using namespace Vell::Engine;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::filesystem::path Line(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "TestLine%02d.m4a", n);
    return std::filesystem::path(VELL_AUDIO_TEST_ROOT) / "Audio" / "Dialogue" / name;
}

// Runs a command quietly; true when it exits with status 0.
bool Run(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double FfmpegSeconds(const std::filesystem::path& file) {
    const auto start = Clock::now();
    if (!Run({"ffmpeg", "-nostdin", "-i", file.string(), "-f", "null", "-"})) {
        std::fprintf(stderr, "ffmpeg failed on %s\n", file.c_str());
        std::exit(1);
    }
    return Seconds(Clock::now() - start);
}

// Decodes a file completely; answers the time taken and the audio length.
std::pair<double, double> OurSeconds(const std::filesystem::path& file) {
    const auto start = Clock::now();
    std::string error;
    auto decoder = AudioDecoder::OpenFile(file, error);
    if (!decoder) {
        std::fprintf(stderr, "decode failed on %s: %s\n", file.c_str(), error.c_str());
        std::exit(1);
    }
    const int64_t frames = decoder->DecodeToEnd();
    return {Seconds(Clock::now() - start), static_cast<double>(frames) / kMixSampleRate};
}

// The 40 lines joined `times` times into one file (stream copy, no re-encoding).
std::filesystem::path MakeLongFile(const std::filesystem::path& folder, int times) {
    const auto list = folder / "lines.txt";
    {
        std::ofstream out(list);
        for (int t = 0; t < times; ++t) {
            for (int i = 1; i <= 40; ++i) out << "file '" << Line(i).string() << "'\n";
        }
    }
    const auto file = folder / "conversation.m4a";
    if (!Run({"ffmpeg", "-nostdin", "-y", "-f", "concat", "-safe", "0", "-i", list.string(), "-c", "copy", file.string()})) {
        std::fprintf(stderr, "could not make the long file\n");
        std::exit(1);
    }
    return file;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double PlayLatencyMs() {
    MessageQueue queue;
    Mixer mixer;
    SdlAudioOutput output(mixer, 512);
    if (!output.Start()) return -1;
    std::printf("output driver: %s, %d-frame buffer\n", output.Name().c_str(), output.BufferFrames());
    MusicPlayers players(mixer, queue);
    const int id = players.LoadFile(Line(1));
    players.WaitForLoads();
    std::vector<double> latencies;
    for (int i = 0; i < 40; ++i) {
        players.Seek(id, 0);
        const auto requested = Clock::now();
        players.Play(id);
        std::optional<Clock::time_point> mixed;
        while (!(mixed = players.FirstMixedAt(id))) std::this_thread::sleep_for(std::chrono::microseconds(100));
        latencies.push_back(Seconds(*mixed - requested) * 1000.0);
        players.Pause(id);
        // Start the next request at a different point of the device's period.
        std::this_thread::sleep_for(std::chrono::microseconds(2300 * (i % 7)));
    }
    output.Stop();
    return Median(latencies);
}

}  // namespace

int main() {
    Log::SetStderrEnabled(false);
    const auto folder = std::filesystem::temp_directory_path() / ("vell-bench-audio-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);

    double oursShort = 0, ffmpegShort = 0, audioShort = 0;
    for (int i = 1; i <= 40; ++i) {
        auto [ours, audio] = OurSeconds(Line(i));
        oursShort += ours;
        audioShort += audio;
        ffmpegShort += FfmpegSeconds(Line(i));
    }
    const auto longFile = MakeLongFile(folder, 5);
    double oursLong = 1e9, ffmpegLong = 1e9, audioLong = 0;
    for (int run = 0; run < 3; ++run) {  // best of three for each
        auto [ours, audio] = OurSeconds(longFile);
        oursLong = std::min(oursLong, ours);
        audioLong = audio;
        ffmpegLong = std::min(ffmpegLong, FfmpegSeconds(longFile));
    }
    std::filesystem::remove_all(folder);

    std::printf("40 lines, %.1f s of audio: ours %.1f ms, ffmpeg %.1f ms (with its start-up per file)\n", audioShort,
                oursShort * 1000, ffmpegShort * 1000);
    std::printf("long file, %.1f s of audio: ours %.1f ms (%.0fx real time), ffmpeg %.1f ms\n", audioLong,
                oursLong * 1000, audioLong / oursLong, ffmpegLong * 1000);
    const double latency = PlayLatencyMs();

    std::printf("decode_speed_ratio %.2f x\n", ffmpegLong / oursLong);
    std::printf("play_latency_ms %.2f ms\n", latency);
    return 0;
}
