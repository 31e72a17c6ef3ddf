/*
 * Binds each command-line option to a field of the caller's ProgramOptions with CLI11 and parses
 * the arguments into them. An option that is not given leaves its field as it was, so the struct's
 * defaults stand.
 */
#include "main/ProgramOptions.h"

#include <CLI/CLI.hpp>

namespace Vell::Program {

int ParseProgramOptions(int argc, char** argv, ProgramOptions& options) {
    CLI::App app{"Vell: practise spoken business English for the TOEIC test"};
    app.add_flag("--headless", options.headless, "Run without a window or sound device, on a fixed 1/60 s time step");
    app.add_option("--data-dir", options.dataDir, "Folder for saved progress, preferences and logs");
    app.add_option("--scene", options.scene, "Start on this scene instead of the first");
    app.add_option("--script", options.script, "Run the script driver on this file of JSON lines ('-': standard input)");
    app.add_option("--backend", options.backend, "'embedded' (the default: the service in-process, on the data folder), 'remote' (the settings' backendEndpoint) or the http:// URL of a vell-server");
    app.add_option("--content-url", options.contentUrl, "Address of the online content listing");
    app.add_option("--speech", options.speech, "Speech engine: recognizer, typed or desktop-test")
        ->check(CLI::IsMember({"recognizer", "typed", "desktop-test"}));
    app.add_option("--resources", options.resources, "Folder of the built-in resources");
    try {
        // CLI11 throws for --help as well as for usage errors; exit then prints the fitting text
        // and returns 0 for help, nonzero for an error. As 0 is taken, success needs the separate
        // value -1.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }
    return -1;
}

}  // namespace Vell::Program
