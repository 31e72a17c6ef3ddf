#pragma once
// Built-in resources, addressed by resource path without extension
// ("JsonFiles/userData", "Scenes/Start", "Audio/SFX/AudioFX_ID1").
// Looked up in the roots in order: by default the "resources" folder beside
// the program, then "generated-resources" beside it (content the build makes,
// such as dialogue audio); for an installed program without them, the same two
// under PREFIX/share/vell/. $VELL_RESOURCES (roots separated by ':') replaces both.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vell::Engine {

class Resources {
public:
    // Replaces the roots with this one.
    static void SetRoot(std::filesystem::path root);
    // Adds a root searched after the others.
    static void AddRoot(std::filesystem::path root);
    // The first root.
    static const std::filesystem::path& Root();
    static const std::vector<std::filesystem::path>& Roots();

    // Unpacked content packages, searched after the roots in the order they
    // were mounted; a package never hides a built-in resource. Mounting the
    // same folder twice needs two unmounts. Safe from any thread.
    static void MountPackage(const std::filesystem::path& folder);
    static void UnmountPackage(const std::filesystem::path& folder);
    static std::vector<std::filesystem::path> MountedPackages();

    // The file for a resource path: the path as given if that file exists,
    // else the first of the extensions that exists. Refuses absolute paths
    // and ".." segments.
    static std::optional<std::filesystem::path> Find(
        std::string_view resourcePath,
        const std::vector<std::string>& extensions = {".json", ".txt", ".png", ".m4a", ".wav"});

    static std::optional<std::string> ReadText(std::string_view resourcePath);
    static bool Exists(std::string_view resourcePath);

    // True when a resource path stays inside its root: relative, no "..", no empty segment.
    static bool IsSafeRelativePath(std::string_view path);
};

// The persistent data folder: $XDG_DATA_HOME/vell (or ~/.local/share/vell),
// or the folder given with --data-dir. Created on first use.
class DataFolder {
public:
    static void SetPath(std::filesystem::path path);
    static const std::filesystem::path& Path();
    static std::filesystem::path DefaultPath();
};

}  // namespace Vell::Engine
