#include "SyntheticSpeech.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "engine/media/capture/WavFile.h"

extern char** environ;

namespace Vell::Testing {

bool SynthesiseWav(const std::string& text, const Voice& voice, const std::string& path) {
    std::vector<std::string> args = {"espeak-ng", "-v", voice.name, "-s", std::to_string(voice.wordsPerMinute),
                                     "-w", path, "--", text};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", 0, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "espeak-ng", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(path);
}

std::vector<int16_t> Synthesise(const std::string& text, const Voice& voice) {
    const std::string folder = MakeTempFolder("vell-voice");
    const std::string path = folder + "/speech.wav";
    std::vector<int16_t> samples;
    if (SynthesiseWav(text, voice, path)) {
        Engine::Media::WavDecodeResult wav = Engine::Media::ReadWavFile(path);
        if (wav.ok) samples = std::move(wav.samples);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return samples;
}

std::string MakeTempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return std::filesystem::temp_directory_path().string();
    return pattern;
}

}  // namespace Vell::Testing
