/*
 * Turns text into speech samples, or samples into altered ones, by running command-line tools on
 * files in a fresh temporary folder. Synthesise and SoxEffects each make a folder, run their tool
 * and pass the output path to ReadAndRemove, which decodes the file and deletes the folder. When a
 * tool fails they delete its output first, so the decode finds nothing and the caller gets an
 * empty vector.
 */
#include "SyntheticSpeech.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/media/capture/WavFile.h"

extern char** environ;

namespace Vell::Testing {

bool RunProgram(std::vector<std::string> args) {
    // argv points into the strings of `args`, which is taken by value so that they are writable
    // and outlive the spawn.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", 0, 0);
    // Error output is discarded; standard output is still the caller's.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    // A signal can interrupt the wait before the child ends, so that case waits again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool SynthesiseWav(const std::string& text, const Voice& voice, const std::string& path) {
    bool ran = false;
    if (voice.synthesiser == Synthesiser::Festival) {
        const std::string textPath = path + ".txt";
        {
            // The block closes the stream before text2wave opens the file.
            std::ofstream out(textPath);
            out << text << "\n";
            if (!out) return false;
        }
        ran = RunProgram({"text2wave", "-o", path, "-eval", "(voice_" + voice.name + ")", textPath});
        std::error_code ec;
        std::filesystem::remove(textPath, ec);
    } else {
        // "--" ends the options, so text that starts with a dash is spoken.
        ran = RunProgram({"espeak-ng", "-v", voice.name, "-s", std::to_string(voice.wordsPerMinute), "-w", path, "--", text});
    }
    return ran && std::filesystem::exists(path);
}

namespace {

std::vector<int16_t> ReadAndRemove(const std::string& folder, const std::string& path) {
    std::vector<int16_t> samples;
    Engine::Media::WavDecodeResult wav = Engine::Media::ReadWavFile(path);
    if (wav.ok) samples = std::move(wav.samples);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return samples;
}

}  // namespace

std::vector<int16_t> Synthesise(const std::string& text, const Voice& voice) {
    const std::string folder = MakeTempFolder("vell-voice");
    const std::string path = folder + "/speech.wav";
    // A failed run may leave a partial file, which must not be decoded as speech.
    if (!SynthesiseWav(text, voice, path)) std::filesystem::remove(path);
    return ReadAndRemove(folder, path);
}

std::vector<int16_t> SoxEffects(const std::vector<int16_t>& samples, const std::vector<std::string>& effects) {
    const std::string folder = MakeTempFolder("vell-sox");
    const std::string in = folder + "/in.wav", out = folder + "/out.wav";
    // The format options before `out` apply to the output; sox expects effects after it.
    std::vector<std::string> args = {"sox", "-q", "-R", in, "-r", "16000", "-c", "1", "-b", "16", out};
    args.insert(args.end(), effects.begin(), effects.end());
    if (!Engine::Media::WriteWavFile(in, samples, 16000) || !RunProgram(args)) std::filesystem::remove(out);
    return ReadAndRemove(folder, out);
}

std::string MakeTempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // Never the temporary folder itself: the caller removes what it is given.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder " + pattern);
    return pattern;
}

}  // namespace Vell::Testing
