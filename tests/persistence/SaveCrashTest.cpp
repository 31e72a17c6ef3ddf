// A process killed while it saves in a loop never leaves userData.json
// truncated, empty or unreadable.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PersistenceSupport.h"
#include "persistence/UserDataManager.h"
#include "store/App.h"
#include "store/UserDataFile.h"
#include "store/actions/UserDataActions.h"

using namespace Vell;

namespace {

// Runs in the child: the app saves after every added word, waits for the
// background write to be on disk and reports each finished save with one
// byte on the pipe. Never returns.
[[noreturn]] void SaveForever(const std::filesystem::path& folder, int round, int reportFd) {
    Engine::Log::SetStderrEnabled(false);
    DataContainers::InMemoryCredentialStore credentials;
    Store::App app(Store::AppReducers{}, Store::AppOptions{folder, &credentials});
    app.Initialize();
    GameControllers::UserDataManager manager(&app, nullptr);
    manager.Initialize();
    manager.Flush();  // the first save, of the state at start
    for (int i = 0;; ++i) {
        DataContainers::DialogueData line;
        line.English = "word " + std::to_string(round) + "-" + std::to_string(i) + std::string(40, 'x');
        line.Japanese = "\xE5\x8D\x98\xE8\xAA\x9E";
        const int before = manager.SavesWritten();
        app.Dispatch(Actions::AddVocabLearned(line));
        manager.Flush();
        if (manager.SavesWritten() != before + 1) ::_exit(3);
        const char saved = 1;
        if (::write(reportFd, &saved, 1) != 1) ::_exit(4);
    }
}

TEST(SaveCrash, KillingTheProcessMidSaveLeavesACompleteFile) {
    Vell::Testing::Folder folder;
    const auto file = folder / "userData.json";
    std::size_t confirmed = 0;  // words whose save finished before a kill
    for (int round = 0; round < 24; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            SaveForever(folder.Path(), round, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        // Wait (blocking on the pipe, not on a clock) for a few saves, then kill
        // at once: the child is inside its next save or close to it.
        const int saves = 2 + (round * 5) % 17;
        int seen = 0;
        char byte;
        while (seen < saves && ::read(pipeFds[0], &byte, 1) == 1) ++seen;
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(pipeFds[0]);
        ASSERT_EQ(seen, saves) << "the child stopped on its own, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status));
        confirmed += static_cast<std::size_t>(saves);

        const std::string text = Vell::Testing::ReadText(file);
        ASSERT_FALSE(text.empty()) << "round " << round;
        DataContainers::UserDataReadResult read;
        ASSERT_NO_THROW(read = DataContainers::ParseUserData(text)) << "round " << round << ": " << text.size()
                                                                     << " bytes";
        EXPECT_GE(read.Stored.VocabData.size(), confirmed) << "round " << round;
        EXPECT_TRUE(Vell::Testing::ReadText(folder / "userData.json.damaged-1").empty());
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "userData.json.damaged-1"));
}

}  // namespace
