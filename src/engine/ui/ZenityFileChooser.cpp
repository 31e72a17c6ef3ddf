/*
 * Runs zenity as a child process and turns its output and exit status into a reply. Start connects
 * the child's standard output to a pipe and hands the reading end to a worker thread, which reads
 * to the end, waits for the exit and replies from that thread; failures before that reply on the
 * caller's thread, inside Start. The destructor and the worker coordinate through _child and
 * _stopped under _mutex, and a worker that sees the stop ends without replying.
 */
#include "engine/ui/ZenityFileChooser.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace Vell::Engine {

ZenityFileChooser::ZenityFileChooser(std::optional<std::filesystem::path> program) : _program(std::move(program)) {}

ZenityFileChooser::~ZenityFileChooser() {
    {
        std::lock_guard lock(_mutex);
        _stopped = true;
        // The child is not reaped before _child is cleared, so this pid is still ours.
        if (_child > 0) ::kill(_child, SIGTERM);
    }
    // Joined after the lock is released, because the worker takes the same mutex before it ends.
    if (_worker.joinable()) _worker.join();
}

std::optional<std::filesystem::path> ZenityFileChooser::FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        // Without a colon the count is npos, so substr takes everything that is left. Empty
        // entries are skipped and do not stand for the current folder.
        const std::string folder = rest.substr(0, colon);
        if (!folder.empty()) {
            std::filesystem::path candidate = std::filesystem::path(folder) / name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (colon == std::string::npos) break;
        rest = rest.substr(colon + 1);
    }
    return std::nullopt;
}

void ZenityFileChooser::Start(const PictureRequest& request, Reply reply) {
    if (!_program) {
        reply({PickOutcome::Unavailable, {}, "zenity is not installed"});
        return;
    }
    // Fixed arguments only: nothing from outside reaches the command line but the title.
    std::vector<std::string> args = {_program->string(), "--file-selection", "--title=" + request.Title,
                                     "--file-filter=PNG images | *.png *.PNG"};
    // argv points into the strings of args, so args must stay alive and unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy made by dup2 onto standard
    // output does not carry the flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        reply({PickOutcome::Unavailable, {}, "zenity cannot be started (no pipe)"});
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0) {
        ::close(pipeFds[0]);
        reply({PickOutcome::Unavailable, {}, "zenity cannot be started: " + std::string(std::strerror(spawned))});
        return;
    }
    _child = child;
    _worker = std::thread([this, child, fd = pipeFds[0], reply = std::move(reply)] {
        std::string out;
        char buffer[512];
        // The read ends only when no write end is open, which is why Start closes its own copy
        // after spawning.
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        // WNOWAIT leaves the exited child unreaped, so its pid cannot be reused while the
        // destructor may still signal it. Only after _child is cleared does waitpid reap it.
        siginfo_t info{};
        ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
        bool stopped;
        {
            std::lock_guard lock(_mutex);
            _child = -1;
            stopped = _stopped;
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (stopped) return;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        // Exit 0 with nothing printed is not a choice and falls through to Unavailable.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !out.empty()) {
            reply({PickOutcome::Chosen, out, {}});
        } else if (WIFEXITED(status) && WEXITSTATUS(status) == 1) {
            reply({PickOutcome::Cancelled, {}, {}});
        } else {
            const std::string how = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                                      : "signal " + std::to_string(WTERMSIG(status));
            reply({PickOutcome::Unavailable, {}, "zenity ended without a choice (" + how + ")"});
        }
    });
}

}  // namespace Vell::Engine
