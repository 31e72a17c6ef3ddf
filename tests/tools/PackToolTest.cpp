// vell-pack: the host folder it builds from an episode folder, the audio it
// makes, the errors it refuses, and "check".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

#include "content/download/AssetBundleData.h"
#include "engine/json/Json.h"
#include "engine/storage/ContentPackage.h"
#include "support/TempFolder.h"
#include "tools/EpisodePacker.h"

namespace Vell::Tools {
namespace {

namespace fs = std::filesystem;
using Testing::ReadFile;
using Testing::TempFolder;
using Testing::WriteFile;

// Shared by the tests below. Those that change the episode copy it into a temporary folder first,
// so the source stays the same whatever order they run in.
const fs::path kEpisode = fs::path(VELL_TEST_TOOLS_DATA) / "Download_EP9";

// Standard output of a command, and its exit status.
std::pair<std::string, int> Capture(const std::string& command) {
    std::string out;
    // popen runs the command through the shell and collects standard output only. A caller that
    // also wants the error messages adds 2>&1 to the command.
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
    // Closed only after reading to the end, so the child is not cut off while writing. pclose
    // gives a wait status, not an exit code: a command that exits with 1 yields 1 here, and one
    // killed by a signal yields -1.
    const int status = pclose(pipe);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The output format drops section wrappers and keys, leaving one bare value per line. The exit
// status is dropped too, so a failed probe shows up as empty text, on which std::stod throws.
std::string Probe(const fs::path& file, const std::string& entries) {
    return Capture("ffprobe -v error -show_entries " + entries + " -of default=nw=1:nk=1 '" + file.string() + "'").first;
}

TEST(PackToolTest, BuildsAHostFolderWithPackageAudioAndListing) {
    TempFolder out;
    std::string error;
    // The empty third field leaves the addresses in the listing relative; the next test passes a
    // base there.
    ASSERT_TRUE(BuildEpisode({kEpisode, out.Path(), "", false}, error)) << error;

    auto listing = GameControllers::ParseListing(ReadFile(out / "assetbundles.json"), error);
    ASSERT_TRUE(listing) << error;
    ASSERT_EQ(listing->size(), 1u);
    const auto& entry = (*listing)[0];
    EXPECT_EQ(entry.SceneName, "EP9_Pack");
    EXPECT_EQ(entry.URL, "packages/EP9_Pack.zip") << "relative to the listing";
    EXPECT_EQ(entry.BaseDownloadURL, "EP9_Pack/");
    EXPECT_EQ(entry.BaseAudioFileName, "EP9_Pack_");
    EXPECT_EQ(entry.Version, 3);
    EXPECT_EQ(entry.AudioFilesCount, 2) << "the line without an audio location has none";
    EXPECT_EQ(entry.DifficultyLevelsCount, 2);
    EXPECT_EQ(entry.ChallengeId, 120);
    EXPECT_EQ(entry.ChallengeName, "Ordering Supplies");
    EXPECT_EQ(entry.EpisodeName, "Episode 9");

    for (const auto& name : GameControllers::AudioFileNames(entry)) {
        const fs::path file = out / "EP9_Pack" / name;
        ASSERT_TRUE(fs::is_regular_file(file)) << name;
        EXPECT_EQ(Probe(file, "stream=codec_name,sample_rate"), "aac\n48000\n") << name;
    }
    EXPECT_GT(std::stod(Probe(out / "EP9_Pack/EP9_Pack_1_0.m4a", "format=duration")),
              std::stod(Probe(out / "EP9_Pack/EP9_Pack_1_1.m4a", "format=duration")))
        << "the first level is spoken more slowly";

    const fs::path package = out / "packages/EP9_Pack.zip";
    // Verify reads the manifest from the zip, and Install then unpacks the same file, so the
    // checks below look at what a package delivers and not at the packer's input.
    auto manifest = Engine::ContentPackage::Verify(package, error);
    ASSERT_TRUE(manifest) << error;
    EXPECT_EQ(manifest->Version, 3);
    ASSERT_TRUE(Engine::ContentPackage::Install(package, out / "unpacked", error)) << error;
    EXPECT_EQ(ReadFile(out / "unpacked/Scenes/EP9_Pack.json"), ReadFile(kEpisode / "EP9_Pack/Scenes/EP9_Pack.json"));
    // The PNG signature starts with a non-text byte followed by the letters PNG, hence the offset
    // of 1. An unreadable or empty image gives "", for which substr(1, 3) throws and fails the
    // test.
    EXPECT_EQ(ReadFile(out / "unpacked/Images/EP9/Thing.png").substr(1, 3), "PNG");
    const auto conversation = Engine::Json::parse(ReadFile(out / "unpacked/Conversations/EP9_Pack.json"));
    // The packed location stops at the line number; the level and extension appear only in the
    // audio file names. The third line has no audio, so its location stays empty, which matches
    // the count of 2 in the listing.
    EXPECT_EQ(conversation["_dialouges"][0]["_audioLocation"], "Audio/DLC/EP9_Pack/Dialogue/EP9_Pack_1");
    EXPECT_EQ(conversation["_dialouges"][1]["_audioLocation"], "Audio/DLC/EP9_Pack/Dialogue/EP9_Pack_2");
    EXPECT_EQ(conversation["_dialouges"][2]["_audioLocation"], "");
    EXPECT_EQ(conversation["_dialouges"][0]["_japanese"], "紙がもっと必要です。");
}

TEST(PackToolTest, BaseUrlMakesAbsoluteAddressesAndAuthoredRecordingsAreUsed) {
    TempFolder work;
    fs::copy(kEpisode, work / "episode", fs::copy_options::recursive);
    // sox does not create missing folders, so this one must exist before the recording is written.
    fs::create_directories(work / "episode/EP9_Pack/recordings");
    // An authored recording of the second line at level 0: two seconds of tone.
    ASSERT_EQ(std::system(("sox -n -r 16000 -c 1 '" + (work / "episode/EP9_Pack/recordings/2_0.wav").string() +
                           "' synth 2.0 sine 440 2>/dev/null")
                              .c_str()),
              0);
    std::string error;
    // The base ends in a slash and goes straight in front of the relative paths seen in the first
    // test.
    ASSERT_TRUE(BuildEpisode({work / "episode", work / "out", "https://cdn.example/ep9/", false}, error)) << error;
    auto listing = GameControllers::ParseListing(ReadFile(work / "out/assetbundles.json"), error);
    ASSERT_TRUE(listing) << error;
    EXPECT_EQ((*listing)[0].URL, "https://cdn.example/ep9/packages/EP9_Pack.zip");
    EXPECT_EQ((*listing)[0].BaseDownloadURL, "https://cdn.example/ep9/EP9_Pack/");
    // The recording 2_0.wav must end up as EP9_Pack_2_0.m4a. Its 2.0 s plus 0.25 s of padding
    // makes 2.25 s, and the tolerance accepts 2.15 to 2.35 s, so audio left at 2.0 s would fail.
    const double authored = std::stod(Probe(work / "out/EP9_Pack/EP9_Pack_2_0.m4a", "format=duration"));
    EXPECT_NEAR(authored, 2.25, 0.1) << "the recording with 0.25 s of padding";
}

TEST(PackToolTest, RefusesEpisodesItCannotPackAndWritesNoListing) {
    struct Case {
        const char* label;
        std::function<void(const fs::path& episode)> change;
        const char* error;
    };
    // Each case breaks one thing in an otherwise good episode. The id case keeps 2 valid levels
    // and the levels case keeps the valid id 120, so the expected error can come only from the
    // value under test. The error text is matched as a part of the message.
    const std::vector<Case> cases = {
        {"id of a built-in challenge",
         [](const fs::path& e) { WriteFile(e / "EP9_Pack/challenge.json", R"({"_challengeId": 5, "_difficultyLevels": 2})"); },
         "_challengeId must be 100 or more"},
        {"no levels",
         [](const fs::path& e) { WriteFile(e / "EP9_Pack/challenge.json", R"({"_challengeId": 120, "_difficultyLevels": 0})"); },
         "_difficultyLevels must be 1 or more"},
        {"malformed details", [](const fs::path& e) { WriteFile(e / "EP9_Pack/challenge.json", "{"); }, "challenge.json"},
        {"missing scene", [](const fs::path& e) { fs::remove(e / "EP9_Pack/Scenes/EP9_Pack.json"); }, "missing"},
        {"folder outside the episode",
         [](const fs::path& e) { WriteFile(e / "episode.json", R"({"challenges": ["../EP9_Pack"]})"); }, "single name"},
        {"folder not an episode's",
         [](const fs::path& e) { WriteFile(e / "episode.json", R"({"challenges": ["Documents"]})"); }, "starting with EP"},
        {"no challenges", [](const fs::path& e) { WriteFile(e / "episode.json", R"({"challenges": []})"); }, "challenges"},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps one change from reaching the next, and means a listing
        // found under out can only come from this run.
        TempFolder work;
        fs::copy(kEpisode, work / "episode", fs::copy_options::recursive);
        c.change(work / "episode");
        std::string error;
        EXPECT_FALSE(BuildEpisode({work / "episode", work / "out", "", false}, error)) << c.label;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.label << ": " << error;
        EXPECT_FALSE(fs::exists(work / "out/assetbundles.json")) << c.label;
    }
}

TEST(PackToolTest, CheckPrintsTheManifestOrRefusesTheFile) {
    TempFolder work;
    std::string error;
    ASSERT_TRUE(Engine::ContentPackage::Write(work / "ok.zip", "EP9_Pack", 2, {{"Scenes/EP9_Pack.json", "{}"}}, error));
    const std::string tool = std::string(VELL_BIN_DIR) + "/vell-pack";
    // Error output is merged in, yet on success the whole text must still parse as a manifest.
    auto [out, status] = Capture("'" + tool + "' check '" + (work / "ok.zip").string() + "' 2>&1");
    EXPECT_EQ(status, 0) << out;
    auto manifest = Engine::PackageManifest::Parse(out, error);
    ASSERT_TRUE(manifest) << out;
    EXPECT_EQ(manifest->Version, 2);
    // The hash covers the entry's unpacked contents, the two characters {}.
    EXPECT_EQ(manifest->Entries.at(0).Sha256, Engine::Sha256Hex("{}"));

    std::string bytes = ReadFile(work / "ok.zip");
    // A zip keeps its directory and end record at the tail, so losing the last 10 bytes damages
    // what a reader needs to find the entries.
    WriteFile(work / "cut.zip", bytes.substr(0, bytes.size() - 10));
    std::tie(out, status) = Capture("'" + tool + "' check '" + (work / "cut.zip").string() + "' 2>&1");
    // Capture reports a crash by signal as -1, so 1 shows that the tool itself turned the file
    // down.
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("refused"), std::string::npos) << out;
}

}  // namespace
}  // namespace Vell::Tools
