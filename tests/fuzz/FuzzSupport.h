#pragma once
// Helpers the fuzz targets share: a private temporary folder for the process,
// silenced logging, and the built-in resources.
#include <filesystem>
#include <string_view>

namespace Vell::Fuzz {

// A folder of this process's own, removed at exit.
const std::filesystem::path& ScratchFolder();
// Writes bytes to ScratchFolder()/name, replacing it; returns the path.
std::filesystem::path WriteScratchFile(std::string_view name, std::string_view bytes);
// Once per process: log lines go nowhere (a fuzzer runs millions of inputs),
// built-in resources come from the source tree (VELL_RESOURCES overrides).
void QuietProcessSetup();

}  // namespace Vell::Fuzz
