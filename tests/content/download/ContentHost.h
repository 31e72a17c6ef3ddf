/*
 * Runs the server as a child process with its standard output on a pipe and learns the port from
 * the line the server prints. The constructor returns only once that line has been read, so Url()
 * has a port from the start. The folder is filled separately: the writer builds each package
 * around the shared scene text, adds the audio, and writes the listing that names them last. Tests
 * compare what reached the device with the same scene text.
 */
#pragma once
// A real static content host for tests: vell-server serve --content DIR on a
// free loopback port, started for the fixture and stopped with it; and the
// folder it serves, filled with small packages and audio files.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/storage/ContentPackage.h"
#include "support/TempFolder.h"

extern char** environ;

namespace Vell::Testing {

// Owns the child: copying is deleted because two owners would signal and wait for the same
// process.
class ContentHostProcess {
public:
    ContentHostProcess(const std::filesystem::path& folder, const std::filesystem::path& db) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        const std::string program = std::string(VELL_BIN_DIR) + "/vell-server";
        // Port 0 lets the system pick a free port, so hosts running at the same time do not
        // collide.
        std::vector<std::string> args = {program, "serve", "--db", db.string(), "--listen", "127.0.0.1:0",
                                         "--content", folder.string()};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must stay unchanged until posix_spawn has
        // returned.
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int code = posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent's write end must go, or fgets would never see the end of the stream if the
        // server exits without printing its port.
        close(pipeFds[1]);
        if (code != 0) throw std::runtime_error("cannot start " + program);
        _out = fdopen(pipeFds[0], "r");
        char line[256];
        while (_out && std::fgets(line, sizeof line, _out)) {
            std::string text = line;
            if (auto at = text.find("listening on 127.0.0.1:"); at != std::string::npos) {
                // The searched text is 23 characters long, so at + 23 is the port's first digit;
                // stoi stops at the line end.
                _port = std::stoi(text.substr(at + 23));
                break;
            }
        }
        if (_port <= 0) throw std::runtime_error("vell-server did not start");
    }
    ~ContentHostProcess() {
        kill(_pid, SIGTERM);
        int status = 0;
        // Waiting makes sure the server has ended before a test's folder is removed; the pipe
        // stays open until then so the server can still write.
        waitpid(_pid, &status, 0);
        if (_out) std::fclose(_out);
    }
    ContentHostProcess(const ContentHostProcess&) = delete;
    ContentHostProcess& operator=(const ContentHostProcess&) = delete;

    int Port() const { return _port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + "/content/" + path; }

private:
    pid_t _pid = 0;
    FILE* _out = nullptr;
    int _port = 0;
};

// The scene file of a test package.
inline std::string TestSceneText(const std::string& scene) {
    // For EP9_P1 this gives {"objects": [{"name": "EP9_P1Marker"}]}.
    return R"({"objects": [{"name": ")" + scene + R"(Marker"}]})";
}

// Fills folder with a listing "assetbundles.json" of count challenges
// EP9_P1 … (ids from 100, two audio files at each of two levels), their
// packages and audio, addresses relative to the listing.
inline void WriteTestHost(const std::filesystem::path& folder, int count, int version = 1) {
    std::string listing = "{\"Data\": [";
    for (int k = 1; k <= count; ++k) {
        const std::string scene = "EP9_P" + std::to_string(k);
        std::string error;
        std::filesystem::create_directories(folder / "packages");
        if (!Engine::ContentPackage::Write(folder / "packages" / (scene + ".zip"), scene, version,
                                           {{"Scenes/" + scene + ".json", TestSceneText(scene)}}, error))
            throw std::runtime_error(error);
        for (int i = 1; i <= 2; ++i)
            for (int j = 0; j < 2; ++j)
                WriteFile(folder / scene / (scene + "_" + std::to_string(i) + "_" + std::to_string(j) + ".m4a"),
                          "audio " + scene + std::to_string(i) + std::to_string(j));
        if (k > 1) listing += ",";
        // With k = 2 the entry names packages/EP9_P2.zip, the audio base EP9_P2/ and id 99 + 2 =
        // 101.
        listing += R"({"_downloadURL": "packages/)" + scene + R"(.zip", "_sceneName": ")" + scene +
                   R"(", "_version": )" + std::to_string(version) +
                   R"(, "_audioFilesCount": 2, "_baseDownloadURL": ")" + scene + R"(/", "_baseAudioFileName": ")" +
                   scene + R"(_", "_episodeName": "Episode 9", "_difficultyLevelsCount": 2, "_challengeName": "Test )" +
                   std::to_string(k) + R"(", "_challengeId": )" + std::to_string(99 + k) + "}";
    }
    listing += "]}";
    WriteFile(folder / "assetbundles.json", listing);
}

}  // namespace Vell::Testing
