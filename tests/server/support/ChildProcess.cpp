/*
 * Starts a program with its three standard streams on pipes, so that a test can talk to it or just
 * collect its result. ReadLine and Wait both read through Drain, which puts standard output in
 * _pending; from there whole lines, and at the end the rest, move to _stdout. A descriptor of -1
 * marks a closed stream, and a set _status marks a child already reaped.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace Vell::Testing {

ChildProcess::ChildProcess(std::vector<std::string> argv) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
    _pid = fork();
    if (_pid < 0) throw std::runtime_error("fork failed");
    if (_pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The child must drop its copy of in[1] too: while it held a write end of its own input,
        // it would never see that input end.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        std::vector<char*> args;
        for (auto& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // Wait reads until end of file, which comes only when no write end is left open, so the parent
    // gives up its copies of out[1] and err[1].
    close(in[0]);
    close(out[1]);
    close(err[1]);
    _in = in[1];
    _out = out[0];
    _err = err[0];
    signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
    if (!_status) {
        Kill(SIGKILL);
        Wait();
    }
    for (int fd : {_in, _out, _err}) {
        if (fd >= 0) close(fd);
    }
}

void ChildProcess::WriteStdin(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(_in, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void ChildProcess::CloseStdin() {
    if (_in >= 0) close(_in);
    _in = -1;
}

void ChildProcess::Drain(int timeoutMs) {
    pollfd fds[2] = {{_out, POLLIN, 0}, {_err, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0) return;
    char buffer[4096];
    if (fds[0].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = read(_out, buffer, sizeof buffer);
        if (n > 0) _pending.append(buffer, static_cast<std::size_t>(n));
        // A read of 0 bytes is end of file. poll skips negative descriptors, so the other stream
        // can still be waited for.
        if (n == 0) {
            close(_out);
            _out = -1;
        }
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = read(_err, buffer, sizeof buffer);
        if (n > 0) _stderr.append(buffer, static_cast<std::size_t>(n));
        if (n == 0) {
            close(_err);
            _err = -1;
        }
    }
}

std::optional<std::string> ChildProcess::ReadLine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto newline = _pending.find('\n');
        if (newline != std::string::npos) {
            std::string line = _pending.substr(0, newline);
            _stdout += _pending.substr(0, newline + 1);
            _pending.erase(0, newline + 1);
            return line;
        }
        if (_out < 0) return std::nullopt;
        // Drain may return with only error output or half a line, so each round waits just for
        // what is left of the deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return std::nullopt;
        Drain(static_cast<int>(left));
    }
}

int ChildProcess::Wait() {
    if (_status) return *_status;
    // A child that reads its input to the end would not exit while this pipe is open. Output is
    // drained before waitpid, since a child blocked on a full pipe would never exit either.
    CloseStdin();
    while (_out >= 0 || _err >= 0) Drain(-1);
    _stdout += _pending;
    _pending.clear();
    int status = 0;
    waitpid(_pid, &status, 0);
    // An exit with 3 gives 3; a death by SIGKILL gives -9.
    _status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return *_status;
}

void ChildProcess::Kill(int signal) {
    // Once reaped, the pid may belong to another process, so no signal is sent.
    if (!_status) kill(_pid, signal);
}

int RunProgram(const std::vector<std::string>& argv, const std::string& input, std::string& out, std::string& err) {
    ChildProcess child(argv);
    child.WriteStdin(input);
    child.CloseStdin();
    const int status = child.Wait();
    out = child.Stdout();
    err = child.Stderr();
    return status;
}

int ListeningPort(const std::string& line) {
    const std::string prefix = "listening on ";
    if (line.rfind(prefix, 0) != 0) return 0;
    const auto colon = line.rfind(':');
    return colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
}

}  // namespace Vell::Testing
