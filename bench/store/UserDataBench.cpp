// vell-bench-store: loading and saving a large user data file (2,000
// vocabulary entries, 500 progress entries) the way the app does at start and
// after a change. Prints the median of several runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "store/UserDataFile.h"

using namespace Vell;
using Clock = std::chrono::steady_clock;

namespace {

DataContainers::UserData MakeLargeUserData() {
    DataContainers::UserData user;
    for (int i = 0; i < 2000; ++i) {
        // Everything comes from the loop index, so the content is the same on every run. Entry 25,
        // for example, gets the audio path "Audio/Dialogue/EP1_word25", because 25 % 12 is 1.
        user.VocabData.emplace_back("business phrase number " + std::to_string(i), "ビジネス表現 " + std::to_string(i),
                                    "Audio/Dialogue/EP" + std::to_string(i % 12) + "_word" + std::to_string(i));
    }
    for (int i = 0; i < 40; ++i) user.SkillData.emplace_back("Skill " + std::to_string(i), 50 * (i % 5));
    for (int i = 0; i < 500; ++i) {
        // Keys start at 1 and the value cycles through 0, 1/3, 2/3 and 1; i = 6 stores 2/3 under
        // key 7.
        user.LevelProgress.Set(i + 1, static_cast<float>(i % 4) / 3.0f);
        user.ChallengeRewardsViewed.Set(i + 1, {true, i % 2 == 0});
    }
    user.MostRecentlyCompletedChallenge = "EP12_Conversation3";
    user.Username = "learner@example.com";
    user.Password = "";
    return user;
}

// Takes its own copy, so sorting leaves the caller's order alone. The list must not be empty. With
// 15 values it returns index 7, the eighth smallest; an even count would give the upper of the two
// middle values.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
    Engine::Log::SetStderrEnabled(false);
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/vell-bench-store-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    const std::filesystem::path file = Store::UserDataPath(folder);
    DataContainers::InMemoryCredentialStore credentials;

    const DataContainers::UserData large = MakeLargeUserData();
    // This untimed save creates the file that the first timed load reads.
    if (!Store::SaveUserDataFile(file, large, &credentials)) return 1;
    std::printf("user data file: %ju bytes, %zu vocabulary entries, %zu progress entries\n",
                static_cast<std::uintmax_t>(std::filesystem::file_size(file)), large.VocabData.size(),
                large.LevelProgress.Count());

    constexpr int runs = 15;
    std::vector<double> loads;
    std::vector<double> saves;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        auto loaded = Store::LoadUserDataFile(folder, &credentials);
        // The time is taken before the comparison below, so checking the data does not count as
        // loading.
        loads.push_back(Milliseconds(Clock::now() - start));
        if (loaded.Source != Store::UserDataSource::File || loaded.UserData != large) {
            std::fprintf(stderr, "loaded user data differs from what was saved\n");
            return 1;
        }
        start = Clock::now();
        // The check above has shown this data equal to the original, so each round writes the same
        // content and the timings stay comparable.
        if (!Store::SaveUserDataFile(file, loaded.UserData, &credentials)) return 1;
        saves.push_back(Milliseconds(Clock::now() - start));
    }
    std::filesystem::remove_all(folder);

    std::printf("runs: %d (median shown)\n", runs);
    std::printf("userdata_load_ms %.3f ms\n", Median(loads));
    std::printf("userdata_save_ms %.3f ms\n", Median(saves));
    return 0;
}
