// A content package file: checked (Verify) and unpacked (Install) into a
// cache folder. An input whose first byte is even (a zip's "P") is the
// package's bytes as they stand; after an odd one comes a recipe the target
// turns into a zip first, so
// that names, kinds and duplicates reach the checks behind the zip's own
// (bit 1 of that byte: deflate, else store). Recipe lines:
//   f NAME \t BYTES   a file          d NAME   a folder entry
//   l NAME \t TARGET  a symbolic link  x NAME   a fifo
//   M TEXT            the manifest as written (else one listing every
//                     f, l and x line with its true size and hash is added)
// Whatever the input: Verify and Install agree; a refused package leaves
// nothing; an installed one holds exactly its manifest's files, regular and
// matching their sizes and hashes, and no link, and its manifest's numbers
// were read as written; nothing is ever written outside the destination
// folder.
#include <sys/stat.h>
#include <zip.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "engine/json/Json.h"
#include "engine/storage/ContentPackage.h"

namespace {

namespace fs = std::filesystem;
using Vell::Engine::PackageManifest;

struct RecipeEntry {
    char kind = 'f';
    std::string name;
    std::string bytes;
};

struct Recipe {
    std::vector<RecipeEntry> entries;
    std::optional<std::string> manifest;
};

Recipe ParseRecipe(std::string_view text) {
    Recipe recipe;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.size() < 2) continue;
        const char kind = line[0];
        line.remove_prefix(2);
        if (kind == 'M') {
            recipe.manifest = std::string(line);
            continue;
        }
        if (kind != 'f' && kind != 'd' && kind != 'l' && kind != 'x') continue;
        const auto tab = line.find('\t');
        RecipeEntry entry{kind, std::string(line.substr(0, tab)), {}};
        if (tab != std::string_view::npos) entry.bytes = std::string(line.substr(tab + 1));
        if (kind == 'd' && (entry.name.empty() || entry.name.back() != '/')) entry.name += '/';
        recipe.entries.push_back(std::move(entry));
    }
    if (!recipe.manifest) {
        // Written by hand: a name that is not UTF-8 is written replaced, so it
        // does not match its entry.
        Vell::Engine::Json entries = Vell::Engine::Json::array();
        for (const auto& entry : recipe.entries) {
            if (entry.kind == 'd') continue;
            entries.push_back(Vell::Engine::Json{
                {"path", entry.name}, {"size", entry.bytes.size()}, {"sha256", Vell::Engine::Sha256Hex(entry.bytes)}});
        }
        const Vell::Engine::Json manifest{{"format", 1}, {"name", "EP9_Fuzz"}, {"version", 1}, {"entries", entries}};
        recipe.manifest = manifest.dump(2, ' ', false, Vell::Engine::Json::error_handler_t::replace);
    }
    return recipe;
}

// Names libzip refuses (a repeat) are left out; so is a recipe libzip cannot write.
bool WriteRecipeZip(const fs::path& file, const Recipe& recipe, bool deflate) {
    int code = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) return false;
    auto add = [&](const std::string& name, const std::string& bytes, unsigned mode) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source) return;
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW);
        if (index < 0) {
            zip_source_free(source);
            return;
        }
        const auto at = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(archive, at, deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(mode) << 16);
    };
    add(PackageManifest::EntryName, *recipe.manifest, S_IFREG | 0644);
    for (const auto& entry : recipe.entries) {
        const unsigned mode = entry.kind == 'd'   ? S_IFDIR | 0755
                              : entry.kind == 'l' ? S_IFLNK | 0777
                              : entry.kind == 'x' ? S_IFIFO | 0644
                                                  : S_IFREG | 0644;
        add(entry.name, entry.bytes, mode);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) names.insert(item.path().filename().string());
    return names;
}

bool Inside(const fs::path& path, const fs::path& folder) {
    const auto relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

void CheckInstalled(const fs::path& destination, const PackageManifest& manifest) {
    std::set<std::string> listed;
    for (const auto& entry : manifest.Entries) {
        if (!Vell::Engine::IsSafeEntryName(entry.Path)) __builtin_trap();
        listed.insert(entry.Path);
        const fs::path file = destination / entry.Path;
        if (fs::symlink_status(file).type() != fs::file_type::regular) __builtin_trap();
        const std::string bytes = ReadBytes(file);
        if (bytes.size() != entry.Size || Vell::Engine::Sha256Hex(bytes) != entry.Sha256) __builtin_trap();
    }
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(destination, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const auto type = it->symlink_status().type();
        if (type == fs::file_type::directory) continue;
        if (type != fs::file_type::regular) __builtin_trap();
        if (!listed.contains(it->path().lexically_relative(destination).generic_string())) __builtin_trap();
    }
    if (ec) __builtin_trap();
}

// A manifest's numbers are read as written, or the package is refused.
void CheckManifestNumbers(const std::string& text, const PackageManifest& manifest) {
    const auto json = Vell::Engine::Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) __builtin_trap();
    const auto format = json.find("format");
    const auto version = json.find("version");
    if (format == json.end() || version == json.end()) __builtin_trap();
    if (*format != 1 || manifest.Format != 1) __builtin_trap();
    if (!version->is_number_integer() || *version != manifest.Version) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vell::Fuzz::QuietProcessSetup();
    if (size == 0) return 0;
    const fs::path scratch = Vell::Fuzz::ScratchFolder();
    const fs::path work = scratch / "pkg";
    const fs::path zip = work / "in.zip";
    const fs::path cache = work / "cache";
    const fs::path destination = cache / "v1";
    fs::remove_all(work);
    fs::create_directories(cache);

    std::vector<fs::path> outside;  // where an escaping recipe entry would land
    std::optional<std::string> manifestText;
    if (data[0] & 1) {
        const Recipe recipe = ParseRecipe(Vell::Fuzz::AsText(data + 1, size - 1));
        manifestText = recipe.manifest;
        if (!WriteRecipeZip(zip, recipe, data[0] & 2)) {
            fs::remove_all(work);
            return 0;
        }
        for (const auto& entry : recipe.entries) {
            const fs::path landing = (destination / entry.name).lexically_normal();
            std::error_code ec;
            if (!Inside(landing, destination) && !fs::exists(fs::symlink_status(landing, ec))) outside.push_back(landing);
        }
    } else {
        std::ofstream(zip, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    std::string verifyError, installError;
    const auto verified = Vell::Engine::ContentPackage::Verify(zip, verifyError);
    const auto installed = Vell::Engine::ContentPackage::Install(zip, destination, installError);
    if (verified.has_value() != installed.has_value()) __builtin_trap();
    if (installed) {
        if (verified->Name != installed->Name || verified->Version != installed->Version ||
            verified->Entries.size() != installed->Entries.size())
            __builtin_trap();
        if (Names(cache) != std::set<std::string>{"v1"}) __builtin_trap();
        CheckInstalled(destination, *installed);
        if (manifestText) CheckManifestNumbers(*manifestText, *installed);
    } else if (!Names(cache).empty()) {
        __builtin_trap();
    }
    if (Names(work) != std::set<std::string>{"in.zip", "cache"}) __builtin_trap();
    if (Names(scratch) != std::set<std::string>{"pkg"}) __builtin_trap();
    for (const auto& landing : outside) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(landing, ec))) __builtin_trap();
    }
    fs::remove_all(work);
    return 0;
}
