#pragma once
// Command-line options of the vell program.
#include <string>

namespace Vell::Program {

struct ProgramOptions {
    bool headless = false;
    std::string dataDir;     // empty: the XDG data folder
    std::string scene;       // empty: the first scene of the scene list
    std::string script;      // empty: no script; "-": standard input
    std::string backend = "embedded";
    std::string contentUrl;  // empty: the setting
    std::string speech;      // empty: the setting; recognizer | typed | desktop-test
    std::string resources;   // empty: "resources" beside the program
};

// Parses argv. Returns -1 to go on, else the exit status (help, or a usage error).
int ParseProgramOptions(int argc, char** argv, ProgramOptions& options);

}  // namespace Vell::Program
