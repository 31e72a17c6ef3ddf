/*
 * Supplies the base fixture for tests that touch real files, plus helpers to read, write and list
 * them. A derived fixture that overrides SetUp or TearDown must call the base version, first in
 * SetUp and last in TearDown.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with its
// contents when the fixture goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Vell::Engine::Testing {

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vell-storage-XXXXXX").string();
        // mkdtemp creates the folder and replaces the X characters in the buffer, so pattern holds
        // the real path afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing.
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    const std::filesystem::path& Folder() const { return _folder; }

    // A missing file gives "", just like an empty one.
    static std::string ReadAll(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void WriteRaw(const std::filesystem::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Every name in the folder, sorted.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(_folder)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no fixed order.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path _folder;
};

}  // namespace Vell::Engine::Testing
