/*
 * Write puts the contents under a temporary name and swaps them in with one rename, in a fixed
 * order: create, copy permission bits, write, fsync, close, rename, fsync of the folder. WriteAll
 * gets the bytes out and SyncFolder does the last step. Until the rename the target's name is
 * untouched, so an earlier failure needs only the temporary file cleaned up.
 */
#include "engine/storage/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vell::Engine {
namespace {

std::string Failure(std::string_view what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

bool WriteAll(int fd, std::string_view contents) {
    const char* data = contents.data();
    size_t left = contents.size();
    // write may take only part of the bytes: of 10 bytes with 4 taken, 6 are left for the next
    // turn.
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// Makes the rename itself durable. A failure here leaves the new file in
// place, so it is not reported.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

AtomicWriteResult AtomicFile::Write(const std::filesystem::path& target, std::string_view contents) {
    if (target.empty() || !target.has_filename()) {
        return {false, "Couldn't write \"" + target.string() + "\": not a file path"};
    }
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";

    // In the target's own folder, because rename can't move a file to another filesystem.
    std::string pattern = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return {false, Failure("Couldn't create a temporary file for", target, errno)};
    std::filesystem::path temporary = pattern;

    // Takes errno as an argument, so its value is read before close and unlink can change it.
    auto fail = [&](std::string_view what, int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return AtomicWriteResult{false, Failure(what, target, error)};
    };

    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        if (::fchmod(fd, existing.st_mode & 07777) != 0) return fail("Couldn't set the permissions of", errno);
    }
    if (!WriteAll(fd, contents)) return fail("Couldn't write", errno);
    if (::fsync(fd) != 0) return fail("Couldn't flush", errno);
    // Not through fail: the descriptor may be gone even when close reports an error, and must not
    // be closed twice.
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return {false, Failure("Couldn't close", target, error)};
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return {false, Failure("Couldn't replace", target, error)};
    }
    SyncFolder(folder);
    return {true, {}};
}

}  // namespace Vell::Engine
