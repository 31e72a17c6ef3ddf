#pragma once
// Content packages: one zip file holding resources by resource path
// ("Scenes/EP3_Welcome.json", "Conversations/…", "Prefabs/…", "Images/…")
// and "manifest.json":
//   {"format": 1, "name": "EP3_Welcome", "version": 2,
//    "entries": [{"path": "Scenes/EP3_Welcome.json", "size": 123, "sha256": "<64 hex>"}, …]}
//
// A package is accepted only when every check holds:
// - every entry name is a safe relative path (no leading "/", no "..", "."
//   or empty segment, no backslash, no control character, at most 255 bytes);
//   directory entries ("Scenes/") are allowed and carry nothing;
// - no entry is a symbolic link or another non-regular file (the Unix mode in
//   the external attributes), none is encrypted, each is stored or deflated;
// - no name appears twice, nor as a file and a folder ("a" beside "a/b");
//   the manifest lists exactly the package's files;
// - the counts and sizes stay within PackageLimits (declared and actually
//   inflated sizes both, so a header that lies about its size is caught);
// - every file's size and SHA-256 match the manifest.
// Install checks and unpacks in one pass into a temporary folder beside the
// destination and renames it into place only when all checks held: a refused
// package leaves nothing behind.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vell::Engine {

struct PackageLimits {
    std::uint64_t MaxEntries = 4096;
    std::uint64_t MaxEntryBytes = 64ull << 20;
    std::uint64_t MaxTotalBytes = 256ull << 20;
    std::uint64_t MaxManifestBytes = 1ull << 20;
    // Inflated size over compressed size, per entry (larger entries only).
    std::uint64_t MaxCompressionRatio = 200;
};

struct PackageEntry {
    std::string Path;
    std::uint64_t Size = 0;
    std::string Sha256;  // lower-case hex
};

struct PackageManifest {
    static constexpr const char* EntryName = "manifest.json";
    int Format = 1;
    std::string Name;
    int Version = 0;
    std::vector<PackageEntry> Entries;

    std::string ToJsonText() const;
    // Nullopt with error set when the text is not a manifest.
    static std::optional<PackageManifest> Parse(std::string_view text, std::string& error);
};

class ContentPackage {
public:
    // Checks the package without unpacking it.
    static std::optional<PackageManifest> Verify(const std::filesystem::path& zip, std::string& error,
                                                 const PackageLimits& limits = {});
    // Checks and unpacks into destination, which must not exist yet.
    static std::optional<PackageManifest> Install(const std::filesystem::path& zip,
                                                  const std::filesystem::path& destination, std::string& error,
                                                  const PackageLimits& limits = {});
    // Writes a package of these files (resource path, bytes) with its
    // manifest, atomically. For the packaging tool and tests.
    static bool Write(const std::filesystem::path& zip, const std::string& name, int version,
                      const std::vector<std::pair<std::string, std::string>>& files, std::string& error);
};

// The entry-name rule above.
bool IsSafeEntryName(std::string_view name);
std::string Sha256Hex(std::string_view bytes);

}  // namespace Vell::Engine
