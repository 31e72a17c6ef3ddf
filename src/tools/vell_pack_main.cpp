// vell-pack: builds the downloadable form of an episode, and checks packages.
//   vell-pack build EPISODE_DIR OUT_DIR [--base-url URL] [--quiet]
//   vell-pack check FILE
#include <CLI/CLI.hpp>

#include <iostream>

#include "engine/storage/ContentPackage.h"
#include "tools/EpisodePacker.h"

// Parses the command line into options bound to local variables, then runs the chosen subcommand.
// Failures print one message to standard error and return 1.
int main(int argc, char** argv) {
    CLI::App app{"vell-pack: content packages of downloadable episodes"};
    app.require_subcommand(1);
    Vell::Tools::PackOptions options;
    bool quiet = false;
    auto* build = app.add_subcommand("build", "Make one package per challenge, the dialogue audio and the listing");
    build->add_option("EPISODE_DIR", options.EpisodeDir, "The episode folder (episode.json, one folder per challenge)")
        ->required()
        ->check(CLI::ExistingDirectory);
    build->add_option("OUT_DIR", options.OutDir, "Where the host folder is written")->required();
    build->add_option("--base-url", options.BaseUrl,
                      "Address prefix of the packages and audio in the listing (empty: relative to the listing)");
    build->add_flag("--quiet", quiet, "No progress bars");
    std::string file;
    auto* check = app.add_subcommand("check", "Verify a package and print its manifest");
    check->add_option("FILE", file, "The package")->required()->check(CLI::ExistingFile);
    // On a parse error or a help request this macro returns from main, so the code below can rely
    // on a subcommand and its required arguments.
    CLI11_PARSE(app, argc, argv);

    if (*build) {
        // The packer joins addresses by plain concatenation, so "host/v1" becomes "host/v1/". An
        // empty prefix stays empty, because a lone "/" would no longer be relative to the listing.
        if (!options.BaseUrl.empty() && options.BaseUrl.back() != '/') options.BaseUrl += '/';
        options.Progress = !quiet;
        std::string error;
        if (!Vell::Tools::BuildEpisode(options, error)) {
            std::cerr << "vell-pack: " << error << "\n";
            return 1;
        }
        std::cerr << "vell-pack: wrote " << (options.OutDir / "assetbundles.json").string() << "\n";
        return 0;
    }
    std::string error;
    auto manifest = Vell::Engine::ContentPackage::Verify(file, error);
    if (!manifest) {
        std::cerr << "vell-pack: " << file << " refused: " << error << "\n";
        return 1;
    }
    // The manifest goes to standard output and errors go to standard error, so the output can be
    // piped on its own.
    std::cout << manifest->ToJsonText();
    return 0;
}
