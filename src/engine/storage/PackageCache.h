#pragma once
// The content package cache: packages by (address, version), unpacked and
// checked, under ROOT/packages/<key of the address>/v<version>/, and partial
// downloads under ROOT/downloads/. ROOT is $XDG_CACHE_HOME/vell (or
// ~/.cache/vell) unless given.
//
// Contract:
// - An installed version is a folder that appeared by one rename after all
//   checks held (ContentPackage::Install); a folder is never half there.
//   Installing a version removes the address's other versions, except one
//   that is mounted.
// - Mount lends an installed folder to Resources (resources of the package
//   are then found like built-in ones) until its handle ends. Clear refuses
//   while any package of this cache is mounted.
// - Methods touch only the file system; one cache may be shared by the
//   main thread and one worker (the folder operations are atomic renames or
//   removals of whole folders). Mount counts are the owner thread's.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/storage/ContentPackage.h"

namespace Vell::Engine {

class PackageCache {
public:
    class Mount {
    public:
        Mount() = default;
        Mount(Mount&& other) noexcept;
        Mount& operator=(Mount&& other) noexcept;
        Mount(const Mount&) = delete;
        Mount& operator=(const Mount&) = delete;
        ~Mount();
        void Release();
        bool Active() const { return !_folder.empty(); }
        const std::filesystem::path& Folder() const { return _folder; }

    private:
        friend class PackageCache;
        std::filesystem::path _folder;
        std::shared_ptr<int> _count;
    };

    explicit PackageCache(std::filesystem::path root = DefaultRoot());
    static std::filesystem::path DefaultRoot();

    const std::filesystem::path& Location() const { return _root; }
    // The installed folder of (url, version), if that version is cached.
    std::optional<std::filesystem::path> Find(const std::string& url, int version) const;
    // Where the download of (url, version) is kept until it is installed.
    std::filesystem::path DownloadFile(const std::string& url, int version) const;
    // Checks and unpacks a downloaded file as (url, version); the file is
    // removed afterwards whether or not it was accepted.
    std::optional<std::filesystem::path> Install(const std::string& url, int version,
                                                 const std::filesystem::path& file, std::string& error,
                                                 const PackageLimits& limits = {});
    Mount MountPackage(const std::filesystem::path& folder);
    bool InUse() const { return *_mounts > 0; }
    // Removes every package and partial download; false (nothing removed)
    // while a package is mounted or when removing fails.
    bool Clear(std::string& error);

    static std::string KeyOf(const std::string& url);

private:
    std::filesystem::path VersionFolder(const std::string& url, int version) const;

    std::filesystem::path _root;
    std::shared_ptr<int> _mounts = std::make_shared<int>(0);
};

}  // namespace Vell::Engine
