/*
 * Checks how a resource name becomes a file: roots are searched in the order they were added, the
 * extension may be left out, and a name that isn't a plain relative path is refused. The roots are
 * static state of Resources, not of a test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "engine/storage/Resources.h"

using namespace Vell::Engine;

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before any
    // lookup.
    std::ofstream(path) << text;
}

TEST(Resources, LooksUpRootsInOrderWithOrWithoutExtension) {
    // The process id keeps parallel runs out of each other's folder.
    auto base = std::filesystem::temp_directory_path() / ("vell-resources-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    WriteFile(base / "a/JsonFiles/userData.json", "first");
    WriteFile(base / "b/JsonFiles/userData.json", "second");
    WriteFile(base / "b/Audio/Dialogue/Line_1.m4a", "clip");
    Resources::SetRoot(base / "a");
    Resources::AddRoot(base / "b");
    EXPECT_EQ(Resources::ReadText("JsonFiles/userData"), "first");
    EXPECT_EQ(Resources::ReadText("JsonFiles/userData.json"), "first");
    // Root "a" has no such file, so the search falls through to "b".
    EXPECT_EQ(Resources::Find("Audio/Dialogue/Line_1"), base / "b/Audio/Dialogue/Line_1.m4a");
    EXPECT_FALSE(Resources::Exists("Audio/Dialogue/Line_2"));
    std::filesystem::remove_all(base);
}

TEST(Resources, RefusesPathsThatLeaveTheirRoot) {
    struct Case {
        const char* path;
        bool safe;
    };
    // "./Scenes/Start" stays inside its root but is refused all the same.
    const Case cases[] = {
        {"Scenes/Start", true},   {"Audio/DLC/EP1/Line", true}, {"../etc/passwd", false},
        {"Audio/../../x", false}, {"/etc/passwd", false},       {"Audio//x", false},
        {"", false},              {"Audio\\x", false},          {"./Scenes/Start", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Resources::IsSafeRelativePath(c.path), c.safe) << c.path;
    EXPECT_FALSE(Resources::Find("../JsonFiles/userData").has_value());
}

}  // namespace
