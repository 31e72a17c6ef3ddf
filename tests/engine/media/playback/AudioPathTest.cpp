// Where built-in and downloaded audio files are looked for.
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "engine/media/playback/AudioFile.h"
#include "engine/storage/Resources.h"

namespace Vell::Engine {
namespace {

class AudioPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        base = std::filesystem::temp_directory_path() / ("vell-audio-path-" + std::to_string(::getpid()));
        std::filesystem::remove_all(base);
        // Touch opens a plain ofstream, which creates no directories, so both roots need the
        // folder before a test can put a file there.
        for (const char* root : {"built-in", "generated"}) std::filesystem::create_directories(base / root / "Audio/Dialogue");
        Resources::SetRoot(base / "built-in");
        Resources::AddRoot(base / "generated");
    }
    void TearDown() override { std::filesystem::remove_all(base); }
    void Touch(const std::filesystem::path& file) { std::ofstream(file) << "x"; }

    std::filesystem::path base;
};

TEST_F(AudioPathTest, PackagedAudioIsFoundInWhicheverRootHoldsItTheFirstRootWinning) {
    Touch(base / "generated/Audio/Dialogue/Line_0.m4a");
    EXPECT_EQ(ResolveAudioPath("Audio/Dialogue/Line_0.m4a", AudioLocation::Packaged),
              base / "generated/Audio/Dialogue/Line_0.m4a");
    // Both roots now hold the same relative path, so root order alone decides and the answer must
    // switch to built-in.
    Touch(base / "built-in/Audio/Dialogue/Line_0.m4a");
    EXPECT_EQ(ResolveAudioPath("Audio/Dialogue/Line_0.m4a", AudioLocation::Packaged),
              base / "built-in/Audio/Dialogue/Line_0.m4a");
    // A file no root holds is named in the first root (its load then fails with that name).
    EXPECT_EQ(ResolveAudioPath("Audio/Dialogue/Missing.m4a", AudioLocation::Packaged),
              base / "built-in/Audio/Dialogue/Missing.m4a");
    // One level down and two up ends above the root, so the answer is empty, not the first-root
    // path a missing file gets.
    EXPECT_EQ(ResolveAudioPath("Audio/../../secret.m4a", AudioLocation::Packaged), std::nullopt);
}

}  // namespace
}  // namespace Vell::Engine
