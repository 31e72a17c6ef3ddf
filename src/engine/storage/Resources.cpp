/*
 * Finds built-in resources and mounted packages on disk, and settles where the app's persistent
 * data lives. The root list is filled by the first call of Roots, from VELL_RESOURCES or from
 * folders near the executable, unless SetRoot has filled it before. Find checks the resource path,
 * then tries the roots and after them the packages; ReadText and Exists go through it. The lists
 * and the data path are function-local statics shared by the whole process, and the mutex guards
 * the package list alone.
 */
#include "engine/storage/Resources.h"

#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace Vell::Engine {
namespace {

std::vector<std::filesystem::path>& RootStorage() {
    static std::vector<std::filesystem::path> roots;
    return roots;
}

struct MountedPackageList {
    std::mutex mutex;
    std::vector<std::filesystem::path> folders;
};

MountedPackageList& Mounted() {
    static MountedPackageList list;
    return list;
}

std::filesystem::path& DataPathStorage() {
    static std::filesystem::path path;
    return path;
}

// On Linux /proc/self/exe links to the running program, so the result does not depend on the
// folder it was started from; the current folder is used only if the link can't be read.
std::filesystem::path ExecutableDirectory() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::current_path();
    return exe.parent_path();
}

}  // namespace

void Resources::SetRoot(std::filesystem::path root) { RootStorage() = {std::move(root)}; }

void Resources::AddRoot(std::filesystem::path root) {
    // Called for its side effect: it fills in the default roots first. Without it the pushed root
    // would make the list non-empty, and Roots would then never add the defaults.
    Roots();
    RootStorage().push_back(std::move(root));
}

const std::vector<std::filesystem::path>& Resources::Roots() {
    auto& roots = RootStorage();
    if (roots.empty()) {
        if (const char* env = std::getenv("VELL_RESOURCES"); env && *env) {
            std::string list = env;
            size_t start = 0;
            // Empty parts are skipped: "a::b" gives a and b. A value of only colons leaves roots
            // empty, so the defaults below still apply.
            while (start <= list.size()) {
                size_t colon = list.find(':', start);
                std::string part = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
                if (!part.empty()) roots.emplace_back(part);
                if (colon == std::string::npos) break;
                start = colon + 1;
            }
        }
        if (roots.empty()) {
            // Beside the program in a build tree (bin/resources); in an
            // installed tree, PREFIX/share/vell/ beside PREFIX/bin/.
            const auto bin = ExecutableDirectory();
            std::filesystem::path base = bin;
            std::error_code error;
            // The installed layout is chosen only when bin/resources is missing and the shared
            // folder exists: for /opt/x/bin that is /opt/x/share/vell. If neither exists, the
            // roots stay beside the program.
            if (!std::filesystem::is_directory(bin / "resources", error) &&
                std::filesystem::is_directory(bin.parent_path() / "share" / "vell" / "resources", error)) {
                base = bin.parent_path() / "share" / "vell";
            }
            roots.push_back(base / "resources");
            roots.push_back(base / "generated-resources");
        }
    }
    return roots;
}

// front() is valid because Roots fills an empty list before returning it.
const std::filesystem::path& Resources::Root() { return Roots().front(); }

void Resources::MountPackage(const std::filesystem::path& folder) {
    auto& mounted = Mounted();
    std::lock_guard lock(mounted.mutex);
    mounted.folders.push_back(folder);
}

void Resources::UnmountPackage(const std::filesystem::path& folder) {
    auto& mounted = Mounted();
    std::lock_guard lock(mounted.mutex);
    // Removes one entry at most, and an unknown folder is ignored. Paths are compared as written,
    // not resolved on disk, so unmount with the same spelling as was mounted.
    auto found = std::find(mounted.folders.begin(), mounted.folders.end(), folder);
    if (found != mounted.folders.end()) mounted.folders.erase(found);
}

std::vector<std::filesystem::path> Resources::MountedPackages() {
    auto& mounted = Mounted();
    std::lock_guard lock(mounted.mutex);
    // Returns a copy made under the lock, so callers can walk it while other threads mount or
    // unmount.
    return mounted.folders;
}

bool Resources::IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    // The bound is <= so that a trailing slash is refused: for "a/" the second pass starts at 2,
    // the size, and finds an empty segment.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Resources::Find(std::string_view resourcePath,
                                                     const std::vector<std::string>& extensions) {
    if (!IsSafeRelativePath(resourcePath)) return std::nullopt;
    std::error_code error;
    // A copy, so that packages can be appended for this search without becoming permanent roots.
    std::vector<std::filesystem::path> roots = Roots();
    for (auto& folder : MountedPackages()) roots.push_back(std::move(folder));
    // Each root is tried with all the extensions before the next one, so Start.txt in the first
    // root wins over Start.json in the second.
    for (const auto& root : roots) {
        std::filesystem::path base = root / std::filesystem::path(std::string(resourcePath));
        if (std::filesystem::is_regular_file(base, error)) return base;
        for (const std::string& extension : extensions) {
            std::filesystem::path candidate = base;
            // += adds to the name and replaces nothing: "v1.2" becomes "v1.2.json".
            candidate += extension;
            if (std::filesystem::is_regular_file(candidate, error)) return candidate;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Resources::ReadText(std::string_view resourcePath) {
    auto file = Find(resourcePath);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // An empty file gives an empty string, which callers can tell from the nullopt of a missing
    // one.
    text << in.rdbuf();
    return text.str();
}

bool Resources::Exists(std::string_view resourcePath) { return Find(resourcePath).has_value(); }

std::filesystem::path DataFolder::DefaultPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "vell";
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "vell";
    }
    return std::filesystem::current_path() / "vell-data";
}

// Setting an empty path brings back the default at the next call of Path.
void DataFolder::SetPath(std::filesystem::path path) { DataPathStorage() = std::move(path); }

const std::filesystem::path& DataFolder::Path() {
    auto& path = DataPathStorage();
    if (path.empty()) path = DefaultPath();
    std::error_code error;
    // Does nothing when the folder is already there, so Path can be called repeatedly.
    std::filesystem::create_directories(path, error);
    return path;
}

}  // namespace Vell::Engine
