#pragma once
// Atomic file writes: the contents go to a temporary file in the target's
// folder, are flushed to disk (fsync), and the temporary file is renamed
// over the target. Readers see either the old file or the new one, never a
// part; on any failure the target is left as it was and the temporary file
// is removed.
#include <filesystem>
#include <string>
#include <string_view>

namespace Vell::Engine {

struct AtomicWriteResult {
    bool ok = false;
    // On failure: what failed, with the path and the system's reason.
    std::string error;

    explicit operator bool() const { return ok; }
};

class AtomicFile {
public:
    // Writes contents to target. The folder must exist. An existing
    // target's permission bits are kept; a new file gets owner read/write
    // only (it holds one user's data). A symbolic link at target is replaced
    // by a regular file. Does not log: the caller reports the error.
    static AtomicWriteResult Write(const std::filesystem::path& target, std::string_view contents);
};

}  // namespace Vell::Engine
