/*
 * Checks on a real file system that a write either replaces its target whole or reports an error
 * and leaves what was there. The tests work in the fixture's folder, call AtomicFile::Write, then
 * compare contents, permissions and the folder's listing, where a leftover temporary file would
 * show up as an extra name. Failures are provoked with unusable paths, a target that can't be
 * replaced and a lowered file size limit.
 */
#include "engine/storage/AtomicFile.h"

#include "support/TempFolder.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace Vell::Engine {
namespace {

using AtomicFileTest = Vell::Testing::TempFolderTest;
using Names = std::vector<std::string>;

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    // Drops the file type bits and keeps the permission bits with setuid, setgid and sticky, so
    // the result compares directly with an octal value such as 0600.
    return info.st_mode & 07777;
}

TEST_F(AtomicFileTest, WritesANewFileWithExactlyTheContents) {
    auto target = Folder() / "userData.json";
    // The length is passed because a plain literal would end at the zero byte in the middle. 17
    // covers the 16 bytes spelled out and the literal's own closing zero.
    std::string contents("{\"a\":1}\n\0binary\xff", 17);
    auto result = AtomicFile::Write(target, contents);
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(result.error.empty());
    EXPECT_EQ(ReadAll(target), contents);
    EXPECT_EQ(ModeOf(target), 0600u);
    EXPECT_EQ(FolderNames(), Names{"userData.json"});  // no temporary file left
}

TEST_F(AtomicFileTest, ReplacesAnExistingFileAndKeepsItsPermissions) {
    auto target = Folder() / "prefs.json";
    WriteRaw(target, "old contents that are longer than the new ones");
    // Set outright so that the umask plays no part. 0640 also differs from the 0600 a new file
    // gets, so permissions that weren't carried over would show.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(AtomicFile::Write(target, "new"));
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(FolderNames(), Names{"prefs.json"});
}

TEST_F(AtomicFileTest, WritesAnEmptyFile) {
    auto target = Folder() / "empty";
    WriteRaw(target, "something");
    ASSERT_TRUE(AtomicFile::Write(target, ""));
    EXPECT_EQ(ReadAll(target), "");
}

TEST_F(AtomicFileTest, FolderThatIsARegularFileFailsWithoutCreatingAnything) {
    WriteRaw(Folder() / "notAFolder", "keep me");
    auto target = Folder() / "notAFolder" / "file.json";
    auto result = AtomicFile::Write(target, "data");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find(target.string()), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("Not a directory"), std::string::npos) << result.error;
    EXPECT_EQ(ReadAll(Folder() / "notAFolder"), "keep me");
    EXPECT_EQ(FolderNames(), Names{"notAFolder"});
}

TEST_F(AtomicFileTest, MissingFolderFails) {
    auto result = AtomicFile::Write(Folder() / "absent" / "file.json", "data");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("No such file or directory"), std::string::npos) << result.error;
}

TEST_F(AtomicFileTest, PathWithoutAFileNameFails) {
    EXPECT_FALSE(AtomicFile::Write("", "data"));
    // The closing slash leaves the path with an empty file name, though the folder itself exists.
    auto result = AtomicFile::Write(Folder().string() + "/", "data");
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(FolderNames().empty());
}

TEST_F(AtomicFileTest, FailedRenameLeavesTheTargetAndRemovesTheTemporaryFile) {
    // A non-empty folder can't be replaced by a file, even by root.
    auto target = Folder() / "occupied";
    std::filesystem::create_directory(target);
    WriteRaw(target / "inside", "still here");
    auto result = AtomicFile::Write(target, "data");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("Couldn't replace"), std::string::npos) << result.error;
    EXPECT_EQ(ReadAll(target / "inside"), "still here");
    EXPECT_EQ(FolderNames(), Names{"occupied"});
}

// Limits the size of files this process may write, as a disk that fills up
// part-way through a write would; restores the limit when it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &_saved);
        // Past the limit the system sends SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with an ordinary error that the code under test can report.
        _savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = _saved;
        // Only the soft limit goes down. The hard limit stays as it was, so the destructor may
        // raise the soft one again.
        limit.rlim_cur = bytes;
        ok = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &_saved);
        std::signal(SIGXFSZ, _savedHandler);
    }
    bool ok = false;

private:
    rlimit _saved{};
    void (*_savedHandler)(int) = nullptr;
};

TEST_F(AtomicFileTest, WriteThatFailsPartWayLeavesTheOldFileWhole) {
    auto target = Folder() / "userData.json";
    const std::string old = "{\"version\": 1}";
    WriteRaw(target, old);
    AtomicWriteResult result;
    {
        // The limit holds for the whole process, so it lives only as long as the one write. 64 KiB
        // against 1024 bytes makes that write fail after it has begun.
        FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.ok);
        result = AtomicFile::Write(target, std::string(64 * 1024, 'x'));
    }
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("Couldn't write"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("File too large"), std::string::npos) << result.error;
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(FolderNames(), Names{"userData.json"});
}

}  // namespace
}  // namespace Vell::Engine
