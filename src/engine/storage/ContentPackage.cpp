// Index: SHA-256 (libsodium) · FolderAndFileNamesApart · OpenChecked (the
// central directory: names, kinds, sizes) · ReadEntry (one entry, bounded by
// its declared size) ·
// CheckAndMaybeUnpack (the manifest, then every entry hashed and, when
// installing, written) · IsSafeEntryName, Sha256Hex · PackageManifest JSON ·
// Verify, Install (staging folder, one rename) · Write (for the tool).
#include "engine/storage/ContentPackage.h"

#include <sodium.h>
#include <sys/stat.h>
#include <zip.h>

#include <climits>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <system_error>

#include "engine/json/Json.h"

namespace Vell::Engine {
namespace {

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Running SHA-256 with a hex result: any number of Add calls, then HexDigest once, as
// crypto_hash_sha256_final ends the state. Data added in pieces gives the same digest as data
// added whole, so ReadEntry's blocks can be hashed as they come.
class Sha256 {
public:
    Sha256() {
        static const bool ready = sodium_init() >= 0;
        (void)ready;
        crypto_hash_sha256_init(&_state);
    }
    void Add(const void* data, std::size_t size) {
        crypto_hash_sha256_update(&_state, static_cast<const unsigned char*>(data), size);
    }
    std::string HexDigest() {
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_final(&_state, digest);
        static constexpr char digits[] = "0123456789abcdef";
        std::string hex;
        for (unsigned char byte : digest) {
            hex += digits[byte >> 4];
            hex += digits[byte & 15];
        }
        return hex;
    }

private:
    crypto_hash_sha256_state _state;
};

// Lower case only, because CheckAndMaybeUnpack compares the manifest's digest as text with
// HexDigest, which writes lower case; an upper-case digest would never match.
bool IsHex64(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

struct ZipEntryInfo {
    zip_uint64_t Index = 0;
    std::string Name;
    std::uint64_t Size = 0;
    bool Directory = false;
};

// Records the entry's name and the folders it lies in; false when one name
// would be a file and a folder both ("a" beside "a/b"), which cannot unpack.
bool FolderAndFileNamesApart(const std::string& name, bool directory, std::set<std::string>& files,
                             std::set<std::string>& folders) {
    // Each slash ends one enclosing folder: "a/b/c" records "a" and then "a/b". The order of
    // entries doesn't matter: when the file "a" comes first, "a/b" is refused here; when "a/b"
    // comes first, the file "a" is refused by the folders test below.
    for (auto slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
        const std::string folder = name.substr(0, slash);
        if (files.contains(folder)) return false;
        folders.insert(folder);
    }
    if (directory) {
        if (files.contains(name)) return false;
        folders.insert(name);
        return true;
    }
    if (folders.contains(name)) return false;
    files.insert(name);
    return true;
}

// Opens the archive and checks the central directory: names, kinds, sizes.
ZipHandle OpenChecked(const std::filesystem::path& zip, const PackageLimits& limits,
                      std::vector<ZipEntryInfo>& entries, std::string& error) {
    int code = 0;
    ZipHandle archive(zip_open(zip.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        error = std::string("not a readable package: ") + zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return nullptr;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.MaxEntries) {
        error = "too many entries (" + std::to_string(count) + ")";
        return nullptr;
    }
    std::set<std::string> seen, files, folders;
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Raw, so the name is the bytes stored in the archive, not libzip's conversion of them.
        // The checks, the manifest lookup and the path on disk all use these same bytes.
        if (zip_stat_index(archive.get(), i, ZIP_FL_ENC_RAW, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
            error = "entry " + std::to_string(i) + " cannot be read";
            return nullptr;
        }
        ZipEntryInfo info;
        info.Index = i;
        info.Name = stat.name;
        // A trailing slash marks a folder in a zip. It is dropped for the checks because
        // IsSafeEntryName refuses the empty segment after it, and so that "a/" and "a" count as
        // one name in seen.
        info.Directory = !info.Name.empty() && info.Name.back() == '/';
        const std::string checkedName = info.Directory ? info.Name.substr(0, info.Name.size() - 1) : info.Name;
        if (!IsSafeEntryName(checkedName)) {
            error = "entry '" + info.Name + "': unsafe name";
            return nullptr;
        }
        if (!seen.insert(checkedName).second) {
            error = "entry '" + info.Name + "': appears twice";
            return nullptr;
        }
        if (!FolderAndFileNamesApart(checkedName, info.Directory, files, folders)) {
            error = "entry '" + info.Name + "': a file and a folder by one name";
            return nullptr;
        }
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive.get(), i, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            // Unix archivers keep the file mode in the upper 16 bits: 0x81A40000 >> 16 is 0x81A4
            // (octal 0100644), and S_IFMT leaves S_IFREG of it. Zero means that no type was
            // recorded, and passes. Unpacking makes only plain files and folders, so links,
            // devices and pipes are refused.
            const unsigned mode = (attributes >> 16) & S_IFMT;
            if (mode != 0 && mode != S_IFREG && mode != S_IFDIR) {
                error = "entry '" + info.Name + "': " + (mode == S_IFLNK ? "a link" : "not a regular file");
                return nullptr;
            }
            if (mode == S_IFDIR && !info.Directory) {
                error = "entry '" + info.Name + "': not a regular file";
                return nullptr;
            }
        }
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
            error = "entry '" + info.Name + "': encrypted";
            return nullptr;
        }
        if ((stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method != ZIP_CM_STORE &&
            stat.comp_method != ZIP_CM_DEFLATE) {
            error = "entry '" + info.Name + "': unsupported compression";
            return nullptr;
        }
        info.Size = stat.size;
        if (info.Directory && info.Size != 0) {
            error = "entry '" + info.Name + "': a folder with contents";
            return nullptr;
        }
        if (info.Size > limits.MaxEntryBytes) {
            error = "entry '" + info.Name + "': too large (" + std::to_string(info.Size) + " bytes)";
            return nullptr;
        }
        // Only entries over 1 MiB are held to the ratio, as small repetitive files can shrink very
        // far. The division drops the remainder: 3,000,000 bytes from 2,000 give 1500, refused
        // when MaxCompressionRatio is lower. The max keeps a compressed size of 0 from dividing by
        // zero.
        if (info.Size > (1u << 20) && (stat.valid & ZIP_STAT_COMP_SIZE) &&
            info.Size / std::max<zip_uint64_t>(stat.comp_size, 1) > limits.MaxCompressionRatio) {
            error = "entry '" + info.Name + "': compressed too far (a zip bomb?)";
            return nullptr;
        }
        // Declared sizes are added up here, before anything is inflated; ReadEntry later holds the
        // real data to them, which makes the limits binding.
        total += info.Size;
        if (total > limits.MaxTotalBytes) {
            error = "package too large (over " + std::to_string(limits.MaxTotalBytes) + " bytes unpacked)";
            return nullptr;
        }
        entries.push_back(std::move(info));
    }
    return archive;
}

// Streams one entry through sink(data, size), reading at most its declared
// size; an entry that inflates to more or less than declared is refused.
template <class Sink>
bool ReadEntry(zip_t* archive, const ZipEntryInfo& entry, Sink&& sink, std::string& error) {
    ZipFileHandle file(zip_fopen_index(archive, entry.Index, 0));
    if (!file) {
        error = "entry '" + entry.Name + "': cannot be opened: " + zip_strerror(archive);
        return false;
    }
    char buffer[1 << 16];
    std::uint64_t read = 0;
    while (true) {
        // Goes on until zip_fread returns 0, even when the declared size has been reached: this
        // shows any surplus, and libzip checks the entry's CRC at its end and reports a mismatch
        // as a read error.
        const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            error = "entry '" + entry.Name + "': damaged: " + zip_file_strerror(file.get());
            return false;
        }
        if (got == 0) break;
        read += static_cast<std::uint64_t>(got);
        // Tested before sink, so a block that crosses the declared size is not passed on. With
        // 70,000 declared, blocks of 65,536 and 4,464 bytes pass, and one more byte is an error.
        if (read > entry.Size) {
            error = "entry '" + entry.Name + "': larger than declared";
            return false;
        }
        if (!sink(buffer, static_cast<std::size_t>(got))) {
            error = "entry '" + entry.Name + "': cannot be written";
            return false;
        }
    }
    if (read != entry.Size) {
        error = "entry '" + entry.Name + "': shorter than declared";
        return false;
    }
    return true;
}

// Shared by Verify (into is null: check only) and Install (into is the staging folder). It finds
// and parses the manifest, matches names and sizes both ways, and only then reads, hashes and
// perhaps writes the files. A failure in that last pass can leave files in *into, which the caller
// must remove.
std::optional<PackageManifest> CheckAndMaybeUnpack(const std::filesystem::path& zip,
                                                   const std::filesystem::path* into, std::string& error,
                                                   const PackageLimits& limits) {
    std::vector<ZipEntryInfo> entries;
    ZipHandle archive = OpenChecked(zip, limits, entries, error);
    if (!archive) return std::nullopt;

    const ZipEntryInfo* manifestEntry = nullptr;
    for (const auto& entry : entries) {
        if (entry.Name == PackageManifest::EntryName) manifestEntry = &entry;
    }
    if (!manifestEntry) {
        error = "no manifest.json";
        return std::nullopt;
    }
    if (manifestEntry->Size > limits.MaxManifestBytes) {
        error = "manifest.json too large";
        return std::nullopt;
    }
    std::string manifestText;
    if (!ReadEntry(
            archive.get(), *manifestEntry,
            [&](const char* data, std::size_t size) {
                manifestText.append(data, size);
                return true;
            },
            error)) {
        return std::nullopt;
    }
    auto manifest = PackageManifest::Parse(manifestText, error);
    if (!manifest) {
        error = "manifest.json: " + error;
        return std::nullopt;
    }
    // Points into manifest->Entries, so manifest must stay unchanged while listed is in use. Parse
    // has refused repeated paths, so listed.size() is the number of files the manifest names.
    std::map<std::string, const PackageEntry*> listed;
    for (const auto& entry : manifest->Entries) listed[entry.Path] = &entry;

    std::size_t files = 0;
    for (const auto& entry : entries) {
        if (entry.Directory || &entry == manifestEntry) continue;
        ++files;
        auto found = listed.find(entry.Name);
        if (found == listed.end()) {
            error = "entry '" + entry.Name + "': not in the manifest";
            return std::nullopt;
        }
        if (found->second->Size != entry.Size) {
            error = "entry '" + entry.Name + "': size differs from the manifest";
            return std::nullopt;
        }
    }
    // Each file counted was found in listed, and OpenChecked let no name appear twice, so equal
    // counts mean equal sets. A manifest listing 3 files for an archive that holds 2 gives 2 != 3.
    if (files != listed.size()) {
        error = "the manifest lists files the package does not hold";
        return std::nullopt;
    }

    for (const auto& entry : entries) {
        if (&entry == manifestEntry) continue;
        std::ofstream out;
        if (into) {
            std::error_code ec;
            const auto target = *into / std::filesystem::path(entry.Directory ? entry.Name.substr(0, entry.Name.size() - 1)
                                                                              : entry.Name);
            // An archive need not have an entry for each folder, nor put it before the files in
            // it, so parents are made as needed; create_directories accepts a folder that already
            // exists.
            std::filesystem::create_directories(entry.Directory ? target : target.parent_path(), ec);
            if (ec) {
                error = "cannot make folder for '" + entry.Name + "': " + ec.message();
                return std::nullopt;
            }
            if (entry.Directory) continue;
            out.open(target, std::ios::binary | std::ios::trunc);
            if (!out) {
                error = "cannot write '" + entry.Name + "'";
                return std::nullopt;
            }
        } else if (entry.Directory) {
            continue;
        }
        Sha256 hash;
        // Hash and file get the same blocks from one read, so no file is held in memory whole. The
        // digest is known only after the bytes have been written, which is why Install unpacks
        // into a staging folder first.
        if (!ReadEntry(
                archive.get(), entry,
                [&](const char* data, std::size_t size) {
                    hash.Add(data, size);
                    if (into) out.write(data, static_cast<std::streamsize>(size));
                    return !into || static_cast<bool>(out);
                },
                error)) {
            return std::nullopt;
        }
        if (into) {
            // close flushes the stream's buffer, so a full disk may show up only here; leaving it
            // to the destructor would lose that error.
            out.close();
            if (!out) {
                error = "cannot write '" + entry.Name + "'";
                return std::nullopt;
            }
        }
        // The lookup can't insert a null entry: the pass above found every file of the archive in
        // listed.
        if (hash.HexDigest() != listed[entry.Name]->Sha256) {
            error = "entry '" + entry.Name + "': checksum does not match the manifest";
            return std::nullopt;
        }
    }
    return manifest;
}

std::string RandomSuffix() {
    std::random_device device;
    return std::to_string(device()) + std::to_string(device());
}

}  // namespace

// The one rule for paths in packages, applied to archive names, manifest paths and the names given
// to Write. It takes a relative path of 1 to 255 bytes, such as "maps/a.json", and refuses "../a",
// "a//b", "/a" and "a/". Windows reads a backslash as a separator and a colon as a drive mark, so
// neither may appear.
bool IsSafeEntryName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name.front() == '/') return false;
    // unsigned char matters: where char is signed, UTF-8 bytes from 0x80 up would be negative,
    // count as below 0x20 and be refused.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') return false;
    }
    std::size_t start = 0;
    // The <= gives one more turn after a trailing slash: in "a/" start becomes 2, equal to the
    // size, and the empty segment is refused. "a/b" ends with start at 4, past its size of 3.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view segment = name.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string Sha256Hex(std::string_view bytes) {
    Sha256 hash;
    hash.Add(bytes.data(), bytes.size());
    return hash.HexDigest();
}

// The keys must match those Parse looks up, since Write stores this text and CheckAndMaybeUnpack
// reads it back through Parse.
std::string PackageManifest::ToJsonText() const {
    Json entries = Json::array();
    for (const auto& entry : Entries) {
        entries.push_back(Json{{"path", entry.Path}, {"size", entry.Size}, {"sha256", entry.Sha256}});
    }
    Json document{{"format", Format}, {"name", Name}, {"version", Version}, {"entries", std::move(entries)}};
    return document.dump(2) + "\n";
}

std::optional<PackageManifest> PackageManifest::Parse(std::string_view text, std::string& error) {
    Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    PackageManifest manifest;
    const auto format = document.find("format");
    if (format == document.end() || !format->is_number_integer() || *format != 1) {
        error = "unknown format";
        return std::nullopt;
    }
    const auto name = document.find("name");
    const auto version = document.find("version");
    const auto entries = document.find("entries");
    if (name == document.end() || !name->is_string() || version == document.end() ||
        !version->is_number_integer() || entries == document.end() || !entries->is_array()) {
        error = "needs \"name\", \"version\" and \"entries\"";
        return std::nullopt;
    }
    // A version outside int is refused, not cut to fit (it is compared with the listing's).
    const bool versionFits = version->is_number_unsigned()
                                 ? version->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)
                                 : version->get<std::int64_t>() >= INT_MIN && version->get<std::int64_t>() <= INT_MAX;
    // 2147483647 passes and 2147483648 is refused. The unsigned branch is needed because a number
    // above the int64_t range would turn negative if read as one.
    if (!versionFits) {
        error = "\"version\" is out of range";
        return std::nullopt;
    }
    manifest.Name = name->get<std::string>();
    manifest.Version = static_cast<int>(version->get<std::int64_t>());
    std::set<std::string> seen;
    for (const auto& item : *entries) {
        const auto path = item.find("path");
        const auto size = item.find("size");
        const auto sha = item.find("sha256");
        if (!item.is_object() || path == item.end() || !path->is_string() || size == item.end() ||
            !size->is_number_unsigned() || sha == item.end() || !sha->is_string() ||
            !IsHex64(sha->get<std::string>())) {
            error = "an entry needs \"path\", \"size\" and a 64-digit \"sha256\"";
            return std::nullopt;
        }
        PackageEntry entry{path->get<std::string>(), size->get<std::uint64_t>(), sha->get<std::string>()};
        // EntryName is refused because CheckAndMaybeUnpack leaves the manifest out when it matches
        // and counts files; listed here, it would make the counts differ. A manifest couldn't hold
        // its own digest anyway.
        if (!IsSafeEntryName(entry.Path) || entry.Path == EntryName || !seen.insert(entry.Path).second) {
            error = "entry '" + entry.Path + "': unsafe or repeated path";
            return std::nullopt;
        }
        manifest.Entries.push_back(std::move(entry));
    }
    return manifest;
}

std::optional<PackageManifest> ContentPackage::Verify(const std::filesystem::path& zip, std::string& error,
                                                      const PackageLimits& limits) {
    return CheckAndMaybeUnpack(zip, nullptr, error, limits);
}

// destination appears by one rename, after every digest has matched, and the manifest is returned
// only once that rename has succeeded. An existing destination is refused, not updated.
std::optional<PackageManifest> ContentPackage::Install(const std::filesystem::path& zip,
                                                       const std::filesystem::path& destination, std::string& error,
                                                       const PackageLimits& limits) {
    std::error_code ec;
    if (std::filesystem::exists(destination, ec)) {
        error = "already installed at " + destination.string();
        return std::nullopt;
    }
    std::filesystem::create_directories(destination.parent_path(), ec);
    // What an install cut short (the app killed while unpacking) left of this
    // package is never used; it goes before a new attempt.
    const std::string stagingPrefix = ".unpacking-" + destination.filename().string() + "-";
    for (const auto& entry : std::filesystem::directory_iterator(destination.parent_path(), ec)) {
        if (entry.path().filename().string().rfind(stagingPrefix, 0) == 0) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
    // A sibling of destination, so the rename stays within one filesystem and moves the whole
    // folder in one step; across filesystems it would fail.
    const auto staging = destination.parent_path() / (stagingPrefix + RandomSuffix());
    std::filesystem::create_directory(staging, ec);
    if (ec) {
        error = "cannot make " + staging.string() + ": " + ec.message();
        return std::nullopt;
    }
    auto manifest = CheckAndMaybeUnpack(zip, &staging, error, limits);
    if (manifest) {
        std::filesystem::rename(staging, destination, ec);
        if (ec) {
            error = "cannot move the package into place: " + ec.message();
            manifest.reset();
        }
    }
    // Reports into ec, not error, so the reason already stored there reaches the caller.
    if (!manifest) std::filesystem::remove_all(staging, ec);
    return manifest;
}

// Hashes the files from memory, adds the manifest and the files to an archive under a temporary
// name and renames it to zip, so an older package at that path stays until the new one is
// complete.
bool ContentPackage::Write(const std::filesystem::path& zip, const std::string& name, int version,
                           const std::vector<std::pair<std::string, std::string>>& files, std::string& error) {
    PackageManifest manifest;
    manifest.Name = name;
    manifest.Version = version;
    for (const auto& [path, bytes] : files) {
        if (!IsSafeEntryName(path)) {
            error = "unsafe entry name '" + path + "'";
            return false;
        }
        manifest.Entries.push_back({path, bytes.size(), Sha256Hex(bytes)});
    }
    const std::string manifestText = manifest.ToJsonText();
    const auto temporary = zip.parent_path() / ("." + zip.filename().string() + ".tmp-" + RandomSuffix());
    int code = 0;
    zip_t* archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        error = "cannot create " + temporary.string();
        return false;
    }
    auto add = [&](const std::string& path, const std::string& bytes) {
        // The last argument 0 leaves the buffer with the caller, and libzip reads it only in
        // zip_close. manifestText and files must therefore stay alive and unchanged until then; a
        // temporary string passed as bytes would dangle.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source) return false;
        const zip_int64_t index = zip_file_add(archive, path.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // zip_file_add takes over the source only when it succeeds; after a failure it has to be
        // freed here.
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
        // File type and mode go into the upper 16 bits, where OpenChecked looks for them. The cast
        // comes before the shift because 0x81A4 << 16 doesn't fit a signed 32-bit int.
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(S_IFREG | 0644) << 16);
        return true;
    };
    bool ok = add(PackageManifest::EntryName, manifestText);
    for (const auto& [path, bytes] : files) ok = ok && add(path, bytes);
    if (!ok) {
        error = std::string("cannot add an entry: ") + zip_strerror(archive);
        zip_discard(archive);
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
        return false;
    }
    // The entries are compressed and written here, so disk errors turn up at this point. A failed
    // zip_close leaves the archive open; zip_discard frees it, but only after zip_strerror has
    // read the message.
    if (zip_close(archive) != 0) {
        error = std::string("cannot write the package: ") + zip_strerror(archive);
        zip_discard(archive);
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, zip, ec);
    if (ec) {
        error = "cannot move the package into place: " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace Vell::Engine
