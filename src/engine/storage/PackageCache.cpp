/*
 * Maps a package address and version to a folder on disk, installs downloads there and lends
 * installed folders to Resources. A download is written to the path from DownloadFile, checked and
 * unpacked by Install, and then mounted through a handle. All handles share one counter with their
 * cache; while it is above zero, Clear refuses to run. Install also removes older folders of the
 * same address, and asks Resources which of them are still mounted.
 */
#include "engine/storage/PackageCache.h"

#include <cstdlib>
#include <system_error>

#include "engine/storage/Resources.h"

namespace Vell::Engine {

PackageCache::Mount::Mount(Mount&& other) noexcept
    : _folder(std::move(other._folder)), _count(std::move(other._count)) {
    // A moved-from path has no guaranteed value, and an empty folder is what marks a handle as
    // holding nothing. Without the clear, the old handle could unmount the package a second time.
    other._folder.clear();
}

PackageCache::Mount& PackageCache::Mount::operator=(Mount&& other) noexcept {
    if (this != &other) {
        // The package held so far is unmounted before the new one is taken over; the
        // self-assignment test keeps a handle from releasing its own.
        Release();
        _folder = std::move(other._folder);
        _count = std::move(other._count);
        other._folder.clear();
    }
    return *this;
}

PackageCache::Mount::~Mount() { Release(); }

// May be called repeatedly, as the folder is emptied on the first call. The counter is shared, so
// a handle can still lower it after its cache is gone.
void PackageCache::Mount::Release() {
    if (_folder.empty()) return;
    Resources::UnmountPackage(_folder);
    if (_count) --*_count;
    _folder.clear();
    _count.reset();
}

PackageCache::PackageCache(std::filesystem::path root) : _root(std::move(root)) {}

std::filesystem::path PackageCache::DefaultRoot() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "vell";
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".cache" / "vell";
    return std::filesystem::temp_directory_path() / "vell-cache";
}

// The first 32 hex digits stand for 128 bits of the hash, giving a short name of fixed length that
// is valid as a folder whatever characters the address has. Version 3 is then found under
// "packages/<32 digits>/v3".
std::string PackageCache::KeyOf(const std::string& url) { return Sha256Hex(url).substr(0, 32); }

std::filesystem::path PackageCache::VersionFolder(const std::string& url, int version) const {
    return _root / "packages" / KeyOf(url) / ("v" + std::to_string(version));
}

std::optional<std::filesystem::path> PackageCache::Find(const std::string& url, int version) const {
    std::error_code ec;
    auto folder = VersionFolder(url, version);
    if (std::filesystem::is_directory(folder, ec)) return folder;
    return std::nullopt;
}

std::filesystem::path PackageCache::DownloadFile(const std::string& url, int version) const {
    return _root / "downloads" / (KeyOf(url) + "-v" + std::to_string(version) + ".part");
}

std::optional<std::filesystem::path> PackageCache::Install(const std::string& url, int version,
                                                           const std::filesystem::path& file, std::string& error,
                                                           const PackageLimits& limits) {
    std::error_code ec;
    auto folder = VersionFolder(url, version);
    std::optional<std::filesystem::path> result;
    // A version that is already installed is returned as it is; the downloaded file is not opened,
    // only deleted below.
    if (std::filesystem::is_directory(folder, ec)) {
        result = folder;
    } else if (auto manifest = ContentPackage::Install(file, folder, error, limits)) {
        // The manifest's version is known only once the package is unpacked, so on a mismatch the
        // new folder has to be taken away again.
        if (manifest->Version != version) {
            error = "package says version " + std::to_string(manifest->Version) + ", the listing " +
                    std::to_string(version);
            std::filesystem::remove_all(folder, ec);
        } else {
            result = folder;
        }
    }
    std::filesystem::remove(file, ec);
    // A refused package returns here, before the clean-up, so versions installed earlier stay
    // usable.
    if (!result) return result;
    const auto mounted = Resources::MountedPackages();
    for (const auto& other : std::filesystem::directory_iterator(folder.parent_path(), ec)) {
        if (other.path() == folder) continue;
        bool inUse = false;
        // Paths are compared as written, so a folder must be mounted under the path that Find or
        // Install returned to be recognised as in use. With v2 mounted, installing v3 leaves v2
        // for a later install to remove.
        for (const auto& m : mounted) inUse = inUse || m == other.path();
        if (!inUse) std::filesystem::remove_all(other.path(), ec);
    }
    return result;
}

PackageCache::Mount PackageCache::MountPackage(const std::filesystem::path& folder) {
    Mount mount;
    Resources::MountPackage(folder);
    mount._folder = folder;
    mount._count = _mounts;
    ++*_mounts;
    return mount;
}

bool PackageCache::Clear(std::string& error) {
    if (InUse()) {
        error = "a package is in use";
        return false;
    }
    std::error_code ec;
    for (const char* part : {"packages", "downloads"}) {
        std::filesystem::remove_all(_root / part, ec);
        if (ec) {
            error = "cannot remove " + (_root / part).string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace Vell::Engine
