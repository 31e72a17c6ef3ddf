// vell-bench-audio: speed of the audio layer.
//
// decode_speed_ratio   ffmpeg's decode time / ours, on the same files in the
//                      same run (above 1: ours is faster). The files are the 40
//                      test lines and one long file made of them (the long file
//                      makes ffmpeg's start-up cost negligible); the figure is
//                      the long file's, the short files' total is printed too.
//                      ffmpeg: `ffmpeg -nostdin -i FILE -f null -`. Ours: open,
//                      decode and convert to 48 kHz stereo float.
// play_latency_ms      median time from a PlayAudioEvent of a preloaded line to
//                      the moment the output device thread first mixes its
//                      samples (SDL output; the dummy driver when no sound card
//                      opens), through the bus, AudioController and its engine.
// peak_dialogue_players  most dialogue players loaded at once while a 40-line
//                      conversation plays through (each line played when the
//                      previous one finished), on the virtual output at 1/60 s.
// peak_rss_mb          the process's peak resident memory after that
//                      conversation (measured before the decoding runs).
#include <fcntl.h>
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

#include "engine/core/World.h"
#include "engine/media/playback/AudioSystem.h"
#include "engine/storage/Resources.h"
#include "services/audio/AudioController.h"
#include "services/audio/AudioEngineNative.h"
#include "services/events/AudioEvents.h"
#include "services/events/EventController.h"
#include "engine/log/Log.h"
#include "engine/media/playback/AudioDecoder.h"
#include "engine/media/playback/Mixer.h"
#include "engine/media/playback/MusicPlayers.h"

namespace {

using namespace Vell::Engine;
using Vell::Controllers::AudioController;
using Vell::Controllers::AudioEngineKind;
using Vell::Controllers::AudioEngineNative;
using Vell::Controllers::AudioServices;
namespace Events = Vell::Events;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::filesystem::path Line(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "TestLine%02d.m4a", n);
    return std::filesystem::path(VELL_AUDIO_TEST_ROOT) / "Audio" / "Dialogue" / name;
}

// Runs a command quietly; true when it exits with status 0.
bool Run(const std::vector<std::string>& args) {
    std::fflush(nullptr);  // or the child would write our buffered output again
    pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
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

std::string LinePath(int n) {
    char name[40];
    std::snprintf(name, sizeof name, "Audio/Dialogue/TestLine%02d", n);
    return name;
}

// A world with the bus and an AudioController on the given audio system.
struct Service {
    World world;
    Events::EventController bus;
    AudioSystem audio;
    AudioController* controller = nullptr;
    Rx::Subscription advance;

    explicit Service(bool headless) : audio(world.Messages(), headless) {
        bus.Register(world);
        advance = world.AddSystem(FramePhase::Input, [this] { audio.Advance(world.Clock().UnscaledDeltaTime()); });
        controller = &world.CreateObject("Game Controller")
                          .AddComponent<AudioController>(AudioEngineKind::Native, AudioServices{&bus, &audio});
        world.Step(1.0 / 60.0);
    }
    AudioEngineNative& Engine() { return *dynamic_cast<AudioEngineNative*>(controller->AudioEngine()); }
};

struct ConversationFigures {
    size_t peakPlayers = 0;
    int linesFinished = 0;
    double gameSeconds = 0;
};

ConversationFigures PlayConversation() {
    Service service(true);
    ConversationFigures figures;
    for (int i = 1; i <= 40; ++i) service.bus.Publish(Events::PreloadAudioEvent(LinePath(i)));
    int next = 1;
    auto playNext = [&] {
        if (next <= 40) service.bus.Publish(Events::PlayAudioEvent(LinePath(next++)));
    };
    service.bus.Subscribe(Events::EventDelegate<Events::AudioFinishedPlayingEvent>(
        &figures, "OnFinished", [&](Events::AudioFinishedPlayingEvent&) {
            ++figures.linesFinished;
            playNext();
        }));
    playNext();
    while (figures.linesFinished < 40 && figures.gameSeconds < 600) {
        service.world.Step(1.0 / 60.0);
        figures.gameSeconds += 1.0 / 60.0;
        figures.peakPlayers = std::max(figures.peakPlayers, service.audio.Players().Count());
    }
    return figures;
}

double PeakRssMb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

double PlayLatencyMs() {
    Service service(false);
    std::printf("output: %s\n", service.audio.Output().Name().c_str());
    service.bus.Publish(Events::PreloadAudioEvent(LinePath(1)));
    service.audio.Players().WaitForLoads();
    std::vector<double> latencies;
    for (int i = 0; i < 40; ++i) {
        const auto requested = Clock::now();
        service.bus.Publish(Events::PlayAudioEvent(LinePath(1)));
        const int id = service.Engine().CurrentDialogueID();
        std::optional<Clock::time_point> mixed;
        while (!(mixed = service.audio.Players().FirstMixedAt(id))) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        latencies.push_back(Seconds(*mixed - requested) * 1000.0);
        service.bus.Publish(Events::PauseCurrentDialogueEvent());
        service.bus.Publish(Events::JumpToTimeEvent(0));
        // Start the next request at a different point of the device's period.
        std::this_thread::sleep_for(std::chrono::microseconds(2300 * (i % 7)));
    }
    return Median(latencies);
}

}  // namespace

int main() {
    Log::SetStderrEnabled(false);
    Resources::SetRoot(VELL_AUDIO_TEST_ROOT);
    const auto folder = std::filesystem::temp_directory_path() / ("vell-bench-audio-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    DataFolder::SetPath(folder / "data");

    const ConversationFigures conversation = PlayConversation();
    const double peakRss = PeakRssMb();
    std::printf("40-line conversation: %d lines finished in %.1f s of game time, at most %zu dialogue players\n",
                conversation.linesFinished, conversation.gameSeconds, conversation.peakPlayers);
    if (conversation.linesFinished != 40) {
        std::fprintf(stderr, "the conversation did not play through\n");
        return 1;
    }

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
    std::printf("peak_dialogue_players %zu players\n", conversation.peakPlayers);
    std::printf("peak_rss_mb %.1f MB\n", peakRss);
    return 0;
}
