// vell-bench-persist: one dispatch through the app's store with the user data
// manager subscribed, on a user data record with 2,000 vocabulary entries.
//   dispatch_save_ms         the time a dispatch that changes the user data
//                            blocks the frame: value comparison and snapshot
//                            (the write itself runs on the background writer)
//   save_to_disk_ms          from that dispatch to the file renamed on disk
//   dispatch_nochange_ms     a dispatch that changes nothing in the user data
//   dispatch_nochange_writes files written by those dispatches (must be 0)
// Medians of several runs; each changing dispatch starts with the writer idle.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "persistence/UserDataManager.h"
#include "engine/log/Log.h"
#include "engine/storage/Resources.h"
#include "store/App.h"
#include "store/UserDataFile.h"
#include "store/actions/EpisodeActions.h"
#include "store/actions/UserDataActions.h"

using namespace Vell;
using Clock = std::chrono::steady_clock;

namespace {

DataContainers::UserData MakeLargeUserData() {
    DataContainers::UserData user;
    for (int i = 0; i < 2000; ++i) {
        user.VocabData.emplace_back("business phrase number " + std::to_string(i),
                                    "\xE3\x83\x93\xE3\x82\xB8\xE3\x83\x8D\xE3\x82\xB9 " + std::to_string(i), "");
    }
    for (int i = 0; i < 40; ++i) user.SkillData.emplace_back("Skill " + std::to_string(i), 50 * (i % 5));
    for (int i = 0; i < 100; ++i) user.LevelProgress.Set(i + 1, static_cast<float>(i % 4) / 3.0f);
    user.Username = "learner@example.com";
    user.Password = "";
    return user;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
    Engine::Log::SetStderrEnabled(false);
    Engine::Resources::SetRoot(VELL_SOURCE_RESOURCES);
    char pattern[] = "/tmp/vell-bench-persist-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    DataContainers::InMemoryCredentialStore credentials;
    if (!Store::SaveUserDataFile(Store::UserDataPath(folder), MakeLargeUserData(), &credentials)) return 1;

    Store::App app(Store::AppReducers{}, Store::AppOptions{folder, &credentials});
    app.Initialize();
    GameControllers::UserDataManager manager(&app, nullptr);
    manager.Initialize();
    std::printf("user data: %zu vocabulary entries, file %ju bytes\n", app.Store()->GetState().UserData.VocabData.size(),
                static_cast<std::uintmax_t>(std::filesystem::file_size(Store::UserDataPath(folder))));

    constexpr int saveRuns = 41;
    std::vector<double> saves;
    std::vector<double> onDisk;
    manager.Flush();
    for (int run = 0; run < saveRuns; ++run) {
        const int before = manager.SavesWritten();
        const auto start = Clock::now();
        app.Dispatch(Actions::CompleteChallengeAction(500 + run, 2));  // changes the user data
        const auto dispatched = Clock::now();
        manager.Flush();
        const auto written = Clock::now();
        saves.push_back(Milliseconds(dispatched - start));
        onDisk.push_back(Milliseconds(written - start));
        if (manager.SavesWritten() != before + 1) {
            std::fprintf(stderr, "a changing dispatch did not save\n");
            return 1;
        }
    }

    constexpr int noChangeRuns = 2001;
    std::vector<double> noChanges;
    const int writesBefore = manager.SavesWritten();
    for (int run = 0; run < noChangeRuns; ++run) {
        const auto start = Clock::now();
        app.Dispatch(Actions::SelectEpisodeAction(run % 2 ? "EP1" : "EP2"));  // no user data in it
        noChanges.push_back(Milliseconds(Clock::now() - start));
    }
    manager.Flush();
    const int noChangeWrites = manager.SavesWritten() - writesBefore;
    std::filesystem::remove_all(folder);

    std::printf("runs: %d changing, %d unchanging (median shown)\n", saveRuns, noChangeRuns);
    std::printf("dispatch_save_ms %.3f ms\n", Median(saves));
    std::printf("save_to_disk_ms %.3f ms\n", Median(onDisk));
    std::printf("dispatch_nochange_ms %.4f ms\n", Median(noChanges));
    std::printf("dispatch_nochange_writes %d files\n", noChangeWrites);
    return noChangeWrites == 0 ? 0 : 1;
}
