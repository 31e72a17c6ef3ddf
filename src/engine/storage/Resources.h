#pragma once
// Built-in resources, addressed by resource path without extension
// ("JsonFiles/userData", "Scenes/Start", "Audio/SFX/AudioFX_ID1").
// The root is the "resources" folder beside the program, or $VELL_RESOURCES.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vell::Engine {

class Resources {
public:
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();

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
