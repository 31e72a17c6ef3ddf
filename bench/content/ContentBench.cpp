// vell-bench-content: installing a content package (check every entry's
// SHA-256 against the manifest and unpack it) against sha256sum + unzip of
// the same file in the same run, and loading a challenge scene from an
// installed package.
//   package_install_mb_per_s  unpacked megabytes per second of ContentPackage::Install
//   install_ratio             (sha256sum + unzip time) / install time; goal >= 0.8
//   scene_from_package_ms     mount an installed package and load its scene (median)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/storage/ContentPackage.h"
#include "engine/storage/PackageCache.h"
#include "engine/storage/Resources.h"
#include "main/ComponentRegistration.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// run returns its own time in seconds, so it can keep set-up and clean-up out of the figure. The
// middle of the sorted times is taken: the third of 5, the fifth of 9. rounds must be at least 1.
template <class F>
double Median(int rounds, F&& run) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) times.push_back(run());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A package shaped like a challenge's: a scene and content assets (text,
// compressible), pictures and audio-like data (compressed already).
std::vector<std::pair<std::string, std::string>> SamplePackageFiles() {
    // The fixed seed gives the same bytes on every run, which keeps results comparable.
    std::mt19937 random(7);
    // Keeps the low byte of each random number, which leaves nothing for compression to gain. The
    // generator is shared by reference, so every file continues the sequence and gets different
    // content.
    auto noise = [&](std::size_t size) {
        std::string bytes(size, '\0');
        for (auto& byte : bytes) byte = static_cast<char>(random());
        return bytes;
    };
    std::vector<std::pair<std::string, std::string>> files;
    std::string scene = "{\"objects\": [";
    // Every object ends with a comma, which JSON does not allow before the closing bracket. The
    // empty object added after the loop takes the last place, making 4,001 entries.
    for (int i = 0; i < 4000; ++i) scene += "{\"name\": \"Object" + std::to_string(i) + "\", \"components\": []},";
    scene += "{}]}";
    files.emplace_back("Scenes/EP9_Bench.json", scene);
    // 3u << 20 is 3,145,728 bytes, so the pictures come to 24 MiB. The 24 clips of 1 MiB add as
    // much again, about 48 MiB with the scene.
    for (int i = 0; i < 8; ++i) files.emplace_back("Images/EP9/Picture" + std::to_string(i) + ".png", noise(3u << 20));
    for (int i = 0; i < 24; ++i) files.emplace_back("Prefabs/Bench/Clip" + std::to_string(i) + ".bin", noise(1u << 20));
    return files;
}

// system returns 0 only when the shell ran and the command succeeded, so callers compare with 0.
int Run(const std::string& command) { return std::system(command.c_str()); }

}  // namespace

int main() {
    Vell::Engine::Log::SetStderrEnabled(false);
    const fs::path work = fs::temp_directory_path() / ("vell-bench-content-" + std::to_string(::getpid()));
    fs::create_directories(work);
    std::string error;
    const auto files = SamplePackageFiles();
    double unpackedBytes = 0;
    // Sizes are summed before packing, so both MB/s figures refer to unpacked data.
    for (const auto& [path, bytes] : files) unpackedBytes += static_cast<double>(bytes.size());
    const fs::path zip = work / "bench.zip";
    if (!Vell::Engine::ContentPackage::Write(zip, "EP9_Bench", 1, files, error)) {
        std::cerr << "cannot write the package: " << error << "\n";
        return 1;
    }

    // Shared by both measurements, so folder names never repeat: ours-0 to ours-4, then tools-5 to
    // tools-9. Each round unpacks into a folder that does not exist yet.
    int round = 0;
    const double install = Median(5, [&] {
        const fs::path into = work / ("ours-" + std::to_string(round++));
        const auto start = Clock::now();
        if (!Vell::Engine::ContentPackage::Install(zip, into, error)) {
            std::cerr << "install failed: " << error << "\n";
            std::exit(1);
        }
        // Read before the folder is deleted, so that deletion is not part of the install time.
        const double seconds = Seconds(start);
        fs::remove_all(into);
        return seconds;
    });
    const double tools = Median(5, [&] {
        const fs::path into = work / ("tools-" + std::to_string(round++));
        const auto start = Clock::now();
        // && makes the whole command fail if either tool fails. -o stops unzip from asking about
        // existing files, which would hang the run. The time includes starting the shell and both
        // tools.
        const std::string command = "sha256sum '" + zip.string() + "' > /dev/null && unzip -q -o '" + zip.string() +
                                    "' -d '" + into.string() + "'";
        if (Run(command) != 0) {
            std::cerr << "sha256sum + unzip failed\n";
            std::exit(1);
        }
        const double seconds = Seconds(start);
        fs::remove_all(into);
        return seconds;
    });

    // A challenge scene from an installed package: the sample episode's
    // first challenge when the build made it, else the bench package's scene.
    Vell::Program::RegisterAllComponents();
    // Uses the program's own location, so the resources are found whatever the working directory
    // is.
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    Vell::Engine::Resources::SetRoot(bin / "resources");
    Vell::Engine::Resources::AddRoot(bin / "generated-resources");
    Vell::Engine::PackageCache cache(work / "cache");
    // scene and package must change together: the name is part of the cache address and is also
    // the scene that gets loaded.
    std::string scene = "EP9_Bench";
    fs::path package = zip;
    const fs::path sample = bin.parent_path() / "content-host" / "packages" / "EP3_HotelCheckIn.zip";
    if (fs::exists(sample)) {
        scene = "EP3_HotelCheckIn";
        package = sample;
    }
    // The cache is given a copy, so whatever it does with a downloaded file, the sample package in
    // the build folder stays as it was.
    const fs::path copy = work / "download.zip";
    fs::copy_file(package, copy, fs::copy_options::overwrite_existing);
    // The address and version 1 form the key, and Find below must be given the same pair. The
    // content comes from the local copy.
    auto folder = cache.Install("http://bench/" + scene + ".zip", 1, copy, error);
    if (!folder) {
        std::cerr << "cannot install " << package << ": " << error << "\n";
        return 1;
    }
    // The world is built before the clock starts, so only mounting and loading are timed. mount
    // has to stay alive during the load. The return value is computed before mount and world are
    // destroyed, so tear-down is not counted either.
    const double sceneSeconds = Median(9, [&] {
        Vell::Engine::World world;
        const auto start = Clock::now();
        auto mount = cache.MountPackage(*cache.Find("http://bench/" + scene + ".zip", 1));
        std::string loadError;
        if (!world.LoadSceneNow(scene, &loadError)) {
            std::cerr << "scene load failed: " << loadError << "\n";
            std::exit(1);
        }
        return Seconds(start);
    });
    fs::remove_all(work);

    const double megabytes = unpackedBytes / (1024.0 * 1024.0);
    std::printf("package_bytes %.0f B\n", unpackedBytes);
    std::printf("sha256sum_unzip_mb_per_s %.1f MB/s\n", megabytes / tools);
    std::printf("package_install_mb_per_s %.1f MB/s\n", megabytes / install);
    // Both sides unpack the same bytes, so the times alone give the ratio: 0.9 s for the tools
    // against 0.6 s for Install prints 1.50, and above 1 Install is faster.
    std::printf("install_ratio %.2f x\n", tools / install);
    std::printf("scene_from_package_ms %.2f ms\n", sceneSeconds * 1000.0);
    return 0;
}
