// Content packages: the checks that decide whether a package is installed,
// and the cache that keeps packages by address and version.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <fstream>
#include <functional>

#include "engine/storage/ContentPackage.h"
#include "engine/storage/PackageCache.h"
#include "engine/storage/Resources.h"
#include "support/TempFolder.h"

namespace Vell::Engine {
namespace {

using Testing::ReadFile;
using Testing::TempFolder;
using Testing::WriteFile;

// One zip entry as raw material: the mode says whether it is a file, a folder or a link, so that
// tests can build archives no ordinary packer would make.
struct RawEntry {
    std::string name;
    std::string bytes;
    unsigned mode = S_IFREG | 0644;
};

// Writes a zip of exactly these entries (no checks, no manifest of its own).
void WriteRawZip(const std::filesystem::path& file, const std::vector<RawEntry>& entries) {
    int code = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& entry : entries) {
        // The closing 0 leaves the buffer in our ownership, and libzip reads it only in zip_close.
        // The entries must therefore stay alive and unchanged until then, which is why the loop
        // goes over references and not copies.
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << entry.name;
        // The Unix mode sits in the upper 16 bits of the external attributes. A regular file with
        // 0644 is 0x81A4, stored as 0x81A40000.
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(entry.mode) << 16);
    }
    // The calls above only queue the entries; the file is written here, so a failed close means
    // there is no usable archive.
    ASSERT_EQ(zip_close(archive), 0);
}

// Lists the true size and hash of the files it is given. The refusal cases get their mismatches by
// passing it other files than those that go in the zip, or by changing the files afterwards.
std::string ManifestFor(const std::vector<RawEntry>& files, int version = 1) {
    PackageManifest manifest;
    manifest.Name = "EP9_Test";
    manifest.Version = version;
    for (const auto& file : files) manifest.Entries.push_back({file.name, file.bytes.size(), Sha256Hex(file.bytes)});
    return manifest.ToJsonText();
}

// The cases work on copies of this list and rely on its order, since some change or keep one file
// by its index.
const std::vector<RawEntry> kGoodFiles = {
    {"Scenes/EP9_Test.json", R"({"objects": []})"},
    {"Conversations/EP9_Test.json", R"({"_dialouges": []})"},
};

// The manifest of files with one member's text replaced ("\"version\": 1" -> ...).
std::string ManifestWith(const std::vector<RawEntry>& files, const std::string& member, const std::string& text) {
    std::string manifest = ManifestFor(files);
    // The member must be spelled just as ToJsonText writes it, space after the colon included. If
    // it isn't found the check reports it, and replace then throws because the position lies past
    // the end.
    const auto at = manifest.find(member);
    EXPECT_NE(at, std::string::npos) << member;
    return manifest.replace(at, member.size(), text);
}

// The list is taken by value, so the caller's files stay as they were. The manifest goes in as the
// first entry and does not list itself.
std::vector<RawEntry> WithManifest(std::vector<RawEntry> files, const std::string& manifest) {
    files.insert(files.begin(), RawEntry{"manifest.json", manifest});
    return files;
}

TEST(ContentPackageTest, WrittenPackageVerifiesAndInstallsItsFiles) {
    TempFolder folder;
    std::string error;
    ASSERT_TRUE(ContentPackage::Write(folder / "p.zip", "EP9_Test", 3,
                                      {{"Scenes/EP9_Test.json", "{}"}, {"Images/EP9/Office.png", std::string(5000, 'x')}},
                                      error))
        << error;
    auto manifest = ContentPackage::Verify(folder / "p.zip", error);
    ASSERT_TRUE(manifest) << error;
    EXPECT_EQ(manifest->Name, "EP9_Test");
    EXPECT_EQ(manifest->Version, 3);
    ASSERT_EQ(manifest->Entries.size(), 2u);
    // Entries come back in the order they were passed to Write, so index 1 is the 5000-byte image.
    EXPECT_EQ(manifest->Entries[1].Size, 5000u);
    EXPECT_EQ(manifest->Entries[0].Sha256, Sha256Hex("{}"));

    ASSERT_TRUE(ContentPackage::Install(folder / "p.zip", folder / "out", error)) << error;
    EXPECT_EQ(ReadFile(folder / "out/Scenes/EP9_Test.json"), "{}");
    EXPECT_EQ(ReadFile(folder / "out/Images/EP9/Office.png"), std::string(5000, 'x'));
    // The manifest serves the checks only and is not unpacked with the files.
    EXPECT_FALSE(std::filesystem::exists(folder / "out/manifest.json"));
}

// A kill while unpacking leaves a staging folder; it is never used, and the
// next install of that package clears it (and no other package's).
TEST(ContentPackageTest, AnInstallCutShortLeavesNothingBehindTheNextOne) {
    TempFolder folder;
    std::string error;
    ASSERT_TRUE(ContentPackage::Write(folder / "p.zip", "EP9_Test", 1, {{"Scenes/EP9_Test.json", "{}"}}, error)) << error;
    const auto cache = folder / "cache";
    // A staging folder lies beside the target, and its name holds the target's folder name. That
    // is how installing to v1 can clear this one and leave the v2 folder alone.
    std::filesystem::create_directories(cache / ".unpacking-v1-abc123/Scenes");
    // Broken JSON on purpose: if the install reused the old staging folder, this text could end up
    // in v1.
    WriteFile(cache / ".unpacking-v1-abc123/Scenes/EP9_Test.json", "{\"half\":");
    std::filesystem::create_directories(cache / ".unpacking-v2-def456");

    ASSERT_TRUE(ContentPackage::Install(folder / "p.zip", cache / "v1", error)) << error;
    EXPECT_EQ(ReadFile(cache / "v1/Scenes/EP9_Test.json"), "{}");
    EXPECT_FALSE(std::filesystem::exists(cache / ".unpacking-v1-abc123"));
    EXPECT_TRUE(std::filesystem::exists(cache / ".unpacking-v2-def456"));  // another package's, maybe still in use
}

TEST(ContentPackageTest, FolderEntriesBesideTheirFilesInstall) {
    TempFolder folder;
    const std::vector<RawEntry> files = {{"Scenes/Sub/A.json", "{}"}, {"Scenes/B.json", "[]"}};
    auto entries = WithManifest(files, ManifestFor(files));
    // Added after the manifest was made, so the folder entries are not listed in it, and they come
    // after the files they contain. Neither may stop the install.
    entries.push_back({"Scenes/", "", S_IFDIR | 0755});
    entries.push_back({"Scenes/Sub/", "", S_IFDIR | 0755});
    WriteRawZip(folder / "p.zip", entries);
    std::string error;
    ASSERT_TRUE(ContentPackage::Install(folder / "p.zip", folder / "out", error)) << error;
    EXPECT_EQ(ReadFile(folder / "out/Scenes/Sub/A.json"), "{}");
    EXPECT_EQ(ReadFile(folder / "out/Scenes/B.json"), "[]");
}

TEST(ContentPackageTest, Sha256OfKnownText) {
    // A published test value gives an outside measure. The other tests make their manifests with
    // Sha256Hex itself, so a wrong hash could agree with itself there.
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The entries come from a function so that they are built when the test runs, with a fresh list
// for each call. The label becomes part of the test's name and may hold only letters, digits and
// underscores.
struct RefusedCase {
    const char* label;
    std::function<std::vector<RawEntry>()> entries;
    const char* reason;  // part of the error
};

class RefusedPackageTest : public ::testing::TestWithParam<RefusedCase> {};

// Verify and Install are tried separately with the same package, since both must refuse it and for
// the same reason.
TEST_P(RefusedPackageTest, IsRefusedAndLeavesNothingInstalled) {
    TempFolder folder;
    WriteRawZip(folder / "bad.zip", GetParam().entries());
    std::string error;
    EXPECT_FALSE(ContentPackage::Verify(folder / "bad.zip", error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    // Emptied so that the message from Verify can't satisfy the check on Install.
    error.clear();
    EXPECT_FALSE(ContentPackage::Install(folder / "bad.zip", folder / "cache/out", error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(folder / "cache/out"));
    // Staging folders are made beside the target, so they would be listed here. So would a name
    // that climbs one level: from cache/out, ../escaped.txt lands in cache.
    EXPECT_TRUE(Testing::FolderNames(folder / "cache").empty()) << "a staging folder was left behind";
    EXPECT_FALSE(std::filesystem::exists(folder.Path().parent_path() / "escaped.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedPackageTest,
    ::testing::Values(
        RefusedCase{"BadChecksum",
                    [] {
                        auto files = kGoodFiles;
                        auto manifest = ManifestFor(files);
                        files[1].bytes = R"({"_dialouges": [1]})";  // same manifest, other bytes
                        // The changed text has 19 bytes against the original 18, so this cuts off
                        // its closing brace. With equal sizes the package gets past the size check
                        // and only the checksum gives it away.
                        files[1].bytes.resize(kGoodFiles[1].bytes.size(), ' ');
                        return WithManifest(files, manifest);
                    },
                    "checksum"},
        RefusedCase{"DotDotEntry",
                    [] {
                        std::vector<RawEntry> files = {{"../escaped.txt", "x"}};
                        // The manifest lists other files than the zip holds, yet the error must
                        // speak of the name, so names are judged before entries are matched with
                        // the manifest.
                        return WithManifest(files, ManifestFor(kGoodFiles));
                    },
                    "unsafe name"},
        RefusedCase{"DotDotInsideEntry",
                    [] {
                        // Starts inside an ordinary folder, but the second .. goes above the root:
                        // Scenes/.. cancels out and ../escaped.txt is left.
                        std::vector<RawEntry> files = {{"Scenes/../../escaped.txt", "x"}};
                        return WithManifest(files, ManifestFor(kGoodFiles));
                    },
                    "unsafe name"},
        RefusedCase{"AbsoluteEntry",
                    [] {
                        // Joining an absolute path to a folder with std::filesystem drops the
                        // folder, so such a name would be written exactly where it says.
                        std::vector<RawEntry> files = {{"/tmp/escaped.txt", "x"}};
                        return WithManifest(files, ManifestFor(kGoodFiles));
                    },
                    "unsafe name"},
        RefusedCase{"BackslashEntry",
                    [] {
                        // On Unix a backslash is an ordinary character in a file name; it is
                        // refused all the same, because elsewhere it separates folders.
                        std::vector<RawEntry> files = {{"..\\escaped.txt", "x"}};
                        return WithManifest(files, ManifestFor(kGoodFiles));
                    },
                    "unsafe name"},
        RefusedCase{"SymbolicLink",
                    [] {
                        std::vector<RawEntry> files = kGoodFiles;
                        // A link entry stores the path it points to as its bytes. Here it is
                        // listed with the right size and checksum, so only its mode can give it
                        // away.
                        files.push_back({"Scenes/link", "/etc/passwd", S_IFLNK | 0777});
                        return WithManifest(files, ManifestFor(files));
                    },
                    "a link"},
        // Install could not unpack these; the check alone used to pass them.
        RefusedCase{"FileThenFolderByOneName",
                    [] {
                        // Scenes/A is needed both as a file and as the folder of b.json. The next
                        // case has the same two entries the other way round, so the check can't
                        // depend on their order.
                        std::vector<RawEntry> files = {{"Scenes/A", "x"}, {"Scenes/A/b.json", "{}"}};
                        return WithManifest(files, ManifestFor(files));
                    },
                    "a file and a folder"},
        RefusedCase{"FolderThenFileByOneName",
                    [] {
                        std::vector<RawEntry> files = {{"Scenes/A/b.json", "{}"}, {"Scenes/A", "x"}};
                        return WithManifest(files, ManifestFor(files));
                    },
                    "a file and a folder"},
        RefusedCase{"FolderEntryNamedLikeAFile",
                    [] {
                        std::vector<RawEntry> files = {{"Scenes/A", "x"}};
                        auto entries = WithManifest(files, ManifestFor(files));
                        // Without its closing slash this is Scenes/A again. It isn't in the
                        // manifest, but the refusal must be about the name used twice.
                        entries.push_back({"Scenes/A/", "", S_IFDIR | 0755});
                        return entries;
                    },
                    "appears twice"},
        // Read cut to 32 bits these were version 2 and format 1.
        RefusedCase{"VersionOutOfRange",
                    [] { return WithManifest(kGoodFiles, ManifestWith(kGoodFiles, "\"version\": 1", "\"version\": 4294967298")); },
                    "\"version\" is out of range"},
        RefusedCase{"NegativeVersionOutOfRange",
                    [] { return WithManifest(kGoodFiles, ManifestWith(kGoodFiles, "\"version\": 1", "\"version\": -4294967295")); },
                    "\"version\" is out of range"},
        RefusedCase{"FormatOutOfRange",
                    [] { return WithManifest(kGoodFiles, ManifestWith(kGoodFiles, "\"format\": 1", "\"format\": 4294967297")); },
                    "unknown format"},
        RefusedCase{"NoManifest", [] { return kGoodFiles; }, "no manifest"},
        RefusedCase{"MalformedManifest", [] { return WithManifest(kGoodFiles, "{not json"); }, "manifest.json"},
        RefusedCase{"EntryMissingFromManifest",
                    [] {
                        auto files = kGoodFiles;
                        auto manifest = ManifestFor(files);
                        // Added after the manifest was made, so the zip holds one file more than
                        // is listed.
                        files.push_back({"Scenes/Extra.json", "{}"});
                        return WithManifest(files, manifest);
                    },
                    "not in the manifest"},
        RefusedCase{"ManifestNamesAbsentFile",
                    [] {
                        auto manifest = ManifestFor(kGoodFiles);
                        // Keeps the first file only, while the manifest still lists both.
                        return WithManifest({kGoodFiles[0]}, manifest);
                    },
                    "does not hold"},
        RefusedCase{"SizeDiffersFromManifest",
                    [] {
                        auto files = kGoodFiles;
                        auto manifest = ManifestFor(files);
                        // One more byte than listed, 16 against 15, so the size already tells and
                        // the error names it, not the checksum.
                        files[0].bytes += " ";
                        return WithManifest(files, manifest);
                    },
                    "size differs"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ContentPackageTest, TruncatedFileIsRefused) {
    TempFolder folder;
    std::string error;
    ASSERT_TRUE(ContentPackage::Write(folder / "p.zip", "EP9_Test", 1, {{"Scenes/A.json", std::string(20000, 'a')}},
                                      error));
    std::string bytes = ReadFile(folder / "p.zip");
    // A zip keeps its directory at the end of the file, so the first half alone has lost the list
    // of its entries.
    WriteFile(folder / "p.zip", bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(ContentPackage::Install(folder / "p.zip", folder / "out", error));
    EXPECT_FALSE(std::filesystem::exists(folder / "out"));
}

TEST(ContentPackageTest, SizeLimitsStopZipBombs) {
    TempFolder folder;
    std::string error;
    // 8 MiB of one byte compresses to a few kilobytes.
    ASSERT_TRUE(ContentPackage::Write(folder / "bomb.zip", "EP9_Test", 1, {{"Scenes/A.json", std::string(8 << 20, 0)}},
                                      error));
    // Shows that the package really is small on disk: 8 MiB from under 100000 bytes is a ratio
    // above 83, which the default limits refuse.
    EXPECT_LT(std::filesystem::file_size(folder / "bomb.zip"), 100000u);
    EXPECT_FALSE(ContentPackage::Verify(folder / "bomb.zip", error));
    EXPECT_NE(error.find("zip bomb"), std::string::npos) << error;

    PackageLimits small;
    // Raised out of the way, or the ratio would be refused first and the size limits never tested.
    // The 8 MiB entry then meets a limit of 1 MiB.
    small.MaxCompressionRatio = 1u << 30;
    small.MaxEntryBytes = 1 << 20;
    EXPECT_FALSE(ContentPackage::Verify(folder / "bomb.zip", error, small));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;

    PackageLimits total;
    total.MaxCompressionRatio = 1u << 30;
    // The limit for one entry keeps its default here, so it is the sum of 8 MiB against 4 MiB that
    // is refused.
    total.MaxTotalBytes = 4 << 20;
    EXPECT_FALSE(ContentPackage::Verify(folder / "bomb.zip", error, total));
    EXPECT_NE(error.find("package too large"), std::string::npos) << error;
}

TEST(ContentPackageTest, EntryNames) {
    for (const char* good : {"Scenes/A.json", "a", "Images/EP3/Office Desk.png"}) EXPECT_TRUE(IsSafeEntryName(good)) << good;
    // Covers empty names, absolute paths, dot parts, empty parts, drive letters, backslashes and
    // control characters. A name ending in a slash fails here although the folder entry Scenes/
    // installs in the test above.
    for (const char* bad : {"", "/a", "a/../b", "..", "./a", "a//b", "a/", "C:/x", "a\\b", "a\nb"})
        EXPECT_FALSE(IsSafeEntryName(bad)) << bad;
}

class PackageCacheTest : public ::testing::Test {
protected:
    // The version goes into both the file name and the manifest, so packages of different versions
    // can lie side by side as downloads.
    std::filesystem::path MakePackage(int version, const std::string& scene) {
        auto file = _folder / ("dl-" + std::to_string(version) + ".zip");
        std::string error;
        EXPECT_TRUE(ContentPackage::Write(file, "EP9_Cache", version, {{"Scenes/EP9_Cache.json", scene}}, error));
        return file;
    }
    TempFolder _folder;
    // Declared after the folder because its path is built from it; members are also destroyed in
    // reverse, so the cache goes before the folder does.
    PackageCache _cache{_folder / "cache"};
    const std::string _url = "http://host/EP9_Cache.zip";
};

TEST_F(PackageCacheTest, KeepsPackagesByAddressAndVersion) {
    std::string error;
    EXPECT_FALSE(_cache.Find(_url, 1));
    auto v1 = _cache.Install(_url, 1, MakePackage(1, "one"), error);
    ASSERT_TRUE(v1) << error;
    EXPECT_EQ(_cache.Find(_url, 1), v1);
    EXPECT_FALSE(_cache.Find(_url, 2));
    // The same file name on another host is another package: the whole address is the key.
    EXPECT_FALSE(_cache.Find("http://other/EP9_Cache.zip", 1));
    EXPECT_FALSE(std::filesystem::exists(_folder / "dl-1.zip")) << "the download is removed once installed";

    // Only one version per address is kept, so after this install a search for version 1 finds
    // nothing.
    auto v2 = _cache.Install(_url, 2, MakePackage(2, "two"), error);
    ASSERT_TRUE(v2) << error;
    EXPECT_FALSE(_cache.Find(_url, 1)) << "a newer version replaces the older one";
    EXPECT_EQ(ReadFile(*v2 / "Scenes/EP9_Cache.json"), "two");
}

TEST_F(PackageCacheTest, RefusesAPackageWhoseVersionIsNotTheListings) {
    std::string error;
    // The caller expects version 5 but the manifest says 4. The error names the version found, and
    // the package is stored under neither number.
    EXPECT_FALSE(_cache.Install(_url, 5, MakePackage(4, "x"), error));
    EXPECT_NE(error.find("version 4"), std::string::npos) << error;
    EXPECT_FALSE(_cache.Find(_url, 5));
    EXPECT_FALSE(_cache.Find(_url, 4));
}

TEST_F(PackageCacheTest, MountedPackageResourcesAreFoundAndClearWaitsForTheMount) {
    std::string error;
    auto folder = _cache.Install(_url, 1, MakePackage(1, R"({"objects": []})"), error);
    ASSERT_TRUE(folder) << error;
    // Checked before mounting, so that the result inside the block can come only from the mount.
    EXPECT_FALSE(Resources::Exists("Scenes/EP9_Cache"));
    {
        // Makes the package's files visible to Resources, which looks them up without the .json
        // ending, for as long as this object lives.
        PackageCache::Mount mount = _cache.MountPackage(*folder);
        EXPECT_TRUE(Resources::Exists("Scenes/EP9_Cache"));
        EXPECT_EQ(Resources::ReadText("Scenes/EP9_Cache"), R"({"objects": []})");
        // Clear does not block while a package is mounted: it returns false and leaves the package
        // in place. The caller has to try again after the mount has ended, as the test does below.
        EXPECT_FALSE(_cache.Clear(error));
        EXPECT_TRUE(_cache.Find(_url, 1));
    }
    EXPECT_FALSE(Resources::Exists("Scenes/EP9_Cache"));
    EXPECT_TRUE(_cache.Clear(error)) << error;
    EXPECT_FALSE(_cache.Find(_url, 1));
}

}  // namespace
}  // namespace Vell::Engine
