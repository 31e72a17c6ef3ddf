#pragma once
// Temporary folders and small file helpers for tests.
//
// TempFolder makes a fresh folder under the system's temporary folder and
// removes it with its contents when it goes, giving the owner back the rights
// a test may have taken away first. TempFolderTest is the same as a fixture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Vell::Testing {

class TempFolder {
public:
    // Throws std::runtime_error when no folder can be made.
    explicit TempFolder(const std::string& prefix = "vell-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

private:
    std::filesystem::path _path;
};

// The whole file, or "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Replaces the file's contents, making its parent folders.
void WriteFile(const std::filesystem::path& path, const std::string& text);
// Replaces the file's contents; writes nothing when its folder does not exist.
void OverwriteFile(const std::filesystem::path& path, const std::string& text);
// The names of a folder's entries, sorted.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);

class TempFolderTest : public ::testing::Test {
protected:
    const std::filesystem::path& Folder() const { return _folder.Path(); }

    static std::string ReadAll(const std::filesystem::path& path) { return ReadFile(path); }
    static void WriteRaw(const std::filesystem::path& path, const std::string& text) { OverwriteFile(path, text); }
    // Every name in the folder, sorted.
    std::vector<std::string> FolderNames() const { return Testing::FolderNames(Folder()); }

private:
    TempFolder _folder{"vell-storage"};
};

}  // namespace Vell::Testing
