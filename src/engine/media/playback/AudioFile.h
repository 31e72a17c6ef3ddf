#pragma once
// Where audio files live and how their bytes are read.
// Packaged files are under the built-in resources root; persistent files under
// the persistent data folder. A relative path that would leave its folder is
// refused with a log line.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vell::Engine {

enum class AudioLocation { Packaged, Persistent };

using AudioBytes = std::shared_ptr<const std::vector<uint8_t>>;

// The file for `relativePath` inside the location's folder (for packaged audio,
// the first resource root that holds it, else the first root), or nullopt
// (logged) when the path is absolute, contains "..", "." or empty segments or
// a backslash.
std::optional<std::filesystem::path> ResolveAudioPath(std::string_view relativePath, AudioLocation location);

// Reads a whole file into memory. Fails (nullptr, reason in `error`) when it is
// missing, not a regular file or empty.
AudioBytes ReadAudioBytes(const std::filesystem::path& file, std::string& error);

}  // namespace Vell::Engine
