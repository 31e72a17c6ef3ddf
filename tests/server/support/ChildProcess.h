#pragma once
// A child process for tests: started with its standard input, output and
// error on pipes; lines of its output are awaited with a bounded wait on the
// pipe (no sleeps). The process is killed when the object goes.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace Vell::Testing {

class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void WriteStdin(const std::string& text);
    void CloseStdin();
    // The next line of standard output, or nullopt when the output ends or
    // nothing arrives within timeoutMs.
    std::optional<std::string> ReadLine(int timeoutMs = 20000);
    // Waits for the process to end and returns its exit status (-signal when
    // killed); collects the rest of standard output and error.
    int Wait();
    void Kill(int signal);
    const std::string& Stderr() const { return _stderr; }
    const std::string& Stdout() const { return _stdout; }
    pid_t Pid() const { return _pid; }

private:
    void Drain(int timeoutMs);
    pid_t _pid = -1;
    int _in = -1, _out = -1, _err = -1;
    std::string _pending;  // output read but not yet returned as a line
    std::string _stdout, _stderr;
    std::optional<int> _status;
};

// Runs a program to its end with the given standard input; returns status,
// and fills out and err.
int RunProgram(const std::vector<std::string>& argv, const std::string& input, std::string& out, std::string& err);

// "listening on HOST:PORT" → PORT, or 0.
int ListeningPort(const std::string& line);

}  // namespace Vell::Testing
