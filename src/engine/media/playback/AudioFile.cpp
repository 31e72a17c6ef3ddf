/*
 * Maps relative audio paths to files on disk and loads a file's contents as shared, read-only
 * bytes. ResolveAudioPath checks the path before joining it to a folder, but a returned path need
 * not exist; a missing file comes to light in ReadAudioBytes.
 */
#include "engine/media/playback/AudioFile.h"

#include <fstream>
#include <system_error>

#include "engine/log/Log.h"
#include "engine/storage/Resources.h"

namespace Vell::Engine {

std::optional<std::filesystem::path> ResolveAudioPath(std::string_view relativePath, AudioLocation location) {
    if (!Resources::IsSafeRelativePath(relativePath)) {
        Log::Error("Refused audio path that leaves its folder: " + std::string(relativePath));
        return std::nullopt;
    }
    if (location == AudioLocation::Packaged) {
        // Built-in audio may sit in any resource root (the generated dialogue
        // lines are in their own); the first root that holds the file wins.
        if (auto found = Resources::Find(relativePath, {})) return found;
        // No root holds the file, so the caller gets a path to report rather than nullopt, which
        // is kept for refused paths.
        return Resources::Root() / std::filesystem::path(std::string(relativePath));
    }
    return DataFolder::Path() / std::filesystem::path(std::string(relativePath));
}

AudioBytes ReadAudioBytes(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no such file";
        return nullptr;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = "cannot read size: " + ec.message();
        return nullptr;
    }
    if (size == 0) {
        error = "empty file";
        return nullptr;
    }
    auto bytes = std::make_shared<std::vector<uint8_t>>(size);
    std::ifstream in(file, std::ios::binary);
    // Reading fewer bytes than the measured size fails the stream, so a file that shrank in the
    // meantime gives an error instead of a zero-filled tail.
    if (!in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(size))) {
        error = "read failed";
        return nullptr;
    }
    return bytes;
}

}  // namespace Vell::Engine
