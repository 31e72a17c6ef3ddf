// The learner's app.
#include "main/AppHost.h"
#include "main/ProgramOptions.h"

int main(int argc, char** argv) {
    Vell::Program::ProgramOptions options;
    int status = Vell::Program::ParseProgramOptions(argc, argv, options);
    // A negative status means carry on; zero or above is the exit code, returned before a host is
    // built.
    if (status >= 0) return status;
    Vell::Program::AppHost host(std::move(options));
    return host.Run();
}
