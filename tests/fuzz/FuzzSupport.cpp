/*
 * Keeps the set-up in function-local statics, so the first call in a process does the work and
 * later fuzz inputs reuse it.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "engine/log/Log.h"
#include "engine/storage/Resources.h"

namespace Vell::Fuzz {
namespace {

struct Scratch {
    std::filesystem::path folder;
    Scratch() {
        // The process id keeps fuzzers running side by side apart: process 4711 gets
        // vell-fuzz-4711.
        folder = std::filesystem::temp_directory_path() / ("vell-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~Scratch() {
        // With an error_code a failed removal doesn't throw; an exception leaving this destructor
        // would end the process through std::terminate.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

}  // namespace

const std::filesystem::path& ScratchFolder() {
    static Scratch scratch;
    return scratch.folder;
}

std::filesystem::path WriteScratchFile(std::string_view name, std::string_view bytes) {
    std::filesystem::path file = ScratchFolder() / std::string(name);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

void QuietProcessSetup() {
    static const bool done = [] {
        Engine::Log::SetStderrEnabled(std::getenv("VELL_FUZZ_LOG") != nullptr);
        // An empty VELL_RESOURCES counts as unset, so the source tree is used then too.
        if (const char* env = std::getenv("VELL_RESOURCES"); !env || !*env) {
            Engine::Resources::SetRoot(VELL_SOURCE_RESOURCES);
        }
        return true;
    }();
    (void)done;
}

}  // namespace Vell::Fuzz
