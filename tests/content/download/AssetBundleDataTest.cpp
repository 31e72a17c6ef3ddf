// The listing format and the rules computed from it.
#include <gtest/gtest.h>

#include "content/download/AssetBundleData.h"
#include "content/download/AssetBundleDownloadManager.h"
#include "support/LogCapture.h"

namespace Vell::GameControllers {
namespace {

// Builds an entry that CheckEntry accepts, so a test can change just what it is about. The scene
// name also forms the addresses and the audio base name, which keeps entries for different scenes
// apart.
AssetBundleData Entry(std::string scene, int version = 1, int files = 2, int levels = 2) {
    AssetBundleData entry;
    entry.URL = "http://host/c/packages/" + scene + ".zip";
    entry.SceneName = scene;
    entry.Version = version;
    entry.AudioFilesCount = files;
    entry.BaseDownloadURL = "http://host/c/" + scene + "/";
    entry.BaseAudioFileName = scene + "_";
    entry.DifficultyLevelsCount = levels;
    entry.ChallengeId = 100;
    return entry;
}

TEST(AssetBundleDataTest, ListingRoundTripsAndResolvesRelativeAddresses) {
    // The second entry differs in version and gains challenge and episode names below, while the
    // first leaves those names at their defaults. The round trip therefore covers both filled and
    // unfilled fields.
    std::vector<AssetBundleData> entries = {Entry("EP3_A"), Entry("EP3_B", 4)};
    entries[1].ChallengeName = "Checking In";
    entries[1].EpisodeName = "Episode 3";
    std::string error;
    auto parsed = ParseListing(ListingText(entries), error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(*parsed, entries);

    // The third argument is the listing's own address. A plain relative path replaces its last
    // part, a leading slash starts again at the host's root, and a full address is kept as it is.
    auto relative = ParseListing(
        R"({"Data": [{"_downloadURL": "packages/EP3_A.zip", "_baseDownloadURL": "EP3_A/", "_sceneName": "EP3_A"},
                     {"_downloadURL": "https://cdn.example/x.zip", "_baseDownloadURL": "/audio/EP3_B/", "_sceneName": "EP3_B"}]})",
        error, "http://127.0.0.1:8080/content/assetbundles.json");
    ASSERT_TRUE(relative) << error;
    EXPECT_EQ((*relative)[0].URL, "http://127.0.0.1:8080/content/packages/EP3_A.zip");
    EXPECT_EQ((*relative)[0].BaseDownloadURL, "http://127.0.0.1:8080/content/EP3_A/");
    EXPECT_EQ((*relative)[1].URL, "https://cdn.example/x.zip");
    EXPECT_EQ((*relative)[1].BaseDownloadURL, "http://127.0.0.1:8080/audio/EP3_B/");
}

TEST(AssetBundleDataTest, MalformedListingsAreRefusedWithTheParsersMessage) {
    // The cases go inwards: broken syntax, a root that is no object, Data that is no array, an
    // entry that is no object, and a member of the wrong type.
    for (const char* text : {"{not json", "[]", R"({"Data": 3})", R"({"Data": [1]})", R"({"Data": [{"_version": "two"}]})"}) {
        // A new string for each case, so a message left by the case before cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(ParseListing(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// A number outside 32 bits was cut to fit (1e300 undefined; 4294967396 read
// as challenge id 100): the listing is refused, naming the member.
TEST(AssetBundleDataTest, NumbersOutsideThirtyTwoBitsRefuseTheListing) {
    // Several values sit just past an edge. -2147483649 is one below the smallest 32-bit integer,
    // and -2147483649.5 is still outside after its fraction is cut. 18446744073709551615 fits only
    // an unsigned 64-bit integer, so a reader that went through a signed type could mistake it for
    // -1.
    for (const char* text : {R"({"Data": [{"_version": 1e300}]})", R"({"Data": [{"_challengeId": 4294967396}]})",
                             R"({"Data": [{"_audioFilesCount": -2147483649}]})",
                             R"({"Data": [{"_difficultyLevelsCount": 18446744073709551615}]})",
                             R"({"Data": [{"_challengeId": -2147483649.5}]})"}) {
        std::string error;
        EXPECT_FALSE(ParseListing(text, error)) << text;
        EXPECT_NE(error.find("out of range"), std::string::npos) << text << ": " << error;
    }
    std::string error;
    // Both limits themselves must be accepted, and numbers written with a fraction are allowed for
    // integer members: 12.0 reads as 12 and 2.9 as 2.
    auto edges = ParseListing(
        R"({"Data": [{"_version": 2147483647, "_challengeId": -2147483648, "_audioFilesCount": 12.0,
                      "_difficultyLevelsCount": 2.9}]})",
        error);
    ASSERT_TRUE(edges) << error;
    EXPECT_EQ((*edges)[0].Version, 2147483647);
    EXPECT_EQ((*edges)[0].ChallengeId, -2147483648);
    EXPECT_EQ((*edges)[0].AudioFilesCount, 12);
    EXPECT_EQ((*edges)[0].DifficultyLevelsCount, 2) << "a fraction in range is truncated as before";
}

TEST(AssetBundleDataTest, AudioCountsAndNames) {
    // 12 files at 3 levels count 36; with 1 level 12; with 0 levels or no files nothing.
    EXPECT_EQ(GetTotalNumAudioFilesOnline({Entry("EP3_A", 1, 12, 3)}), 36);
    EXPECT_EQ(GetTotalNumAudioFilesOnline({Entry("EP3_A", 1, 12, 1)}), 12);
    // The first two entries add nothing, so the 4 comes from 2 files at 2 levels in the third.
    EXPECT_EQ(GetTotalNumAudioFilesOnline({Entry("EP3_A", 1, 12, 0), Entry("EP3_B", 1, 0, 3), Entry("EP3_C", 1, 2, 2)}), 4);

    // Files are numbered from 1 and levels from 0, with the level changing fastest. Index 2 is
    // therefore file 1 at level 2, and index 35 is file 12 at level 2.
    auto threeLevels = AudioFileNames(Entry("EP3_A", 1, 12, 3));
    // An ASSERT, because the lines below index into the list and must not run on a shorter one.
    ASSERT_EQ(threeLevels.size(), 36u);
    EXPECT_EQ(threeLevels[0], "EP3_A_1_0.m4a");
    EXPECT_EQ(threeLevels[2], "EP3_A_1_2.m4a");
    EXPECT_EQ(threeLevels[35], "EP3_A_12_2.m4a");
    // A single level leaves the level suffix out of the name altogether.
    auto oneLevel = AudioFileNames(Entry("EP3_A", 1, 12, 1));
    ASSERT_EQ(oneLevel.size(), 12u);
    EXPECT_EQ(oneLevel[11], "EP3_A_12.m4a");
}

TEST(AssetBundleDataTest, LocalFolderIsTheLastFolderOfTheAudioAddress) {
    // The closing slash is optional, and neither a doubled slash nor a query changes the folder.
    EXPECT_EQ(LocalFolderName("http://h/c/EP3_A/"), "EP3_A");
    EXPECT_EQ(LocalFolderName("http://h/c/EP3_A"), "EP3_A");
    EXPECT_EQ(LocalFolderName("http://h/c/EP3_A//?x=1"), "EP3_A");
}

TEST(AssetBundleDataTest, EntriesThatWouldLeaveTheirFoldersAreRefused) {
    // Each change is a plain function pointer, which a lambda without captures converts to.
    struct Case {
        const char* label;
        void (*change)(AssetBundleData&);
    };
    const Case cases[] = {
        {"scene with a slash", [](AssetBundleData& e) { e.SceneName = "Scenes/../x"; }},
        {"scene ..", [](AssetBundleData& e) { e.SceneName = ".."; }},
        {"folder ..", [](AssetBundleData& e) { e.BaseDownloadURL = "http://h/c/../"; }},
        {"folder not EP", [](AssetBundleData& e) { e.BaseDownloadURL = "http://h/c/Documents/"; }},
        {"audio name with a slash", [](AssetBundleData& e) { e.BaseAudioFileName = "../../x"; }},
        {"file address", [](AssetBundleData& e) { e.URL = "file:///etc/passwd"; }},
        {"audio file address", [](AssetBundleData& e) { e.BaseDownloadURL = "file:///tmp/EP3_A/"; }},
        {"built-in id", [](AssetBundleData& e) { e.ChallengeId = 1; }},
        {"negative count", [](AssetBundleData& e) { e.AudioFilesCount = -1; }},
    };
    // The unchanged entry has to pass first. Without this, the refusals below could come from
    // something the cases have in common rather than from their one change.
    EXPECT_EQ(CheckEntry(Entry("EP3_A")), "");
    for (const auto& c : cases) {
        // Every case starts from a new valid entry, so changes do not add up.
        AssetBundleData entry = Entry("EP3_A");
        c.change(entry);
        EXPECT_NE(CheckEntry(entry), "") << c.label;
    }
}

TEST(AssetBundleDataTest, ReadingReplacesEntriesByScene) {
    std::vector<AssetBundleData> list = {Entry("EP3_A"), Entry("EP3_B")};
    Testing::LogCapture log;
    // EP3_B is already listed and is replaced where it stands, while EP3_C is new and goes to the
    // end. EP3_A is not in the text and stays.
    AssetBundleDownloadManager::ReadAssetBundleData(ListingText({Entry("EP3_B", 5), Entry("EP3_C")}), &list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].Version, 5) << "replaced at its position";
    EXPECT_EQ(list[2].SceneName, "EP3_C");
    // Empty text and broken JSON both leave the list as it was; an unreadable listing does not
    // clear the entries already known.
    AssetBundleDownloadManager::ReadAssetBundleData("", &list);
    AssetBundleDownloadManager::ReadAssetBundleData("{oops", &list);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_TRUE(log.Has("Couldn't deserialize json: '"));
    // This listing parses, but its entry fails the check. Such an entry is skipped and logged by
    // scene name, without an exception.
    AssetBundleData bad = Entry("EP3_D");
    bad.BaseDownloadURL = "http://h/../";
    AssetBundleDownloadManager::ReadAssetBundleData(ListingText({bad}), &list);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_TRUE(log.Has("Content entry 'EP3_D' skipped"));
    // A null list throws even when there is no text to read.
    EXPECT_THROW(AssetBundleDownloadManager::ReadAssetBundleData("", nullptr), std::invalid_argument);
}

// Each entry may name up to a million audio files (10000 x 100 levels); the
// listing as a whole may not, so the counts of files to download cannot overflow.
TEST(AssetBundleDataTest, EntriesPastTheListingsAudioFileLimitAreSkipped) {
    std::vector<AssetBundleData> entries;
    // Each entry names 10000 x 40 = 400,000 files and is within the limit alone, so it is the
    // running total that turns the third away.
    for (int i = 0; i < 3; ++i) entries.push_back(Entry("EP3_" + std::to_string(i), 1, 10000, 40));
    std::vector<AssetBundleData> list;
    Testing::LogCapture log;
    AssetBundleDownloadManager::ReadAssetBundleData(ListingText(entries), &list);
    ASSERT_EQ(list.size(), 2u) << "800,000 files kept; a third entry would make 1,200,000";
    EXPECT_TRUE(log.Has("Content entry 'EP3_2' skipped: the listing names more than 1000000 audio files"));
    EXPECT_EQ(GetTotalNumAudioFilesOnline(list), 800000);
}

TEST(AssetBundleDataTest, NewOrUpdatedEntriesAreThoseMissingOrOlderOnTheDevice) {
    // EP3_A is newer online (2 against 1), EP3_B is equal, and EP3_C is newer on the device (4
    // against 3). Only the first is fetched: a newer local version is not replaced by an older
    // one.
    const std::vector<AssetBundleData> online = {Entry("EP3_A", 2), Entry("EP3_B", 1), Entry("EP3_C", 3)};
    const std::vector<AssetBundleData> local = {Entry("EP3_A", 1), Entry("EP3_B", 1), Entry("EP3_C", 4)};
    auto fresh = AssetBundleDownloadManager::GetNewOrUpdatedAssetBundles(online, local);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0]->SceneName, "EP3_A");
    // With nothing on the device every online entry counts as new.
    EXPECT_EQ(AssetBundleDownloadManager::GetNewOrUpdatedAssetBundles(online, {}).size(), 3u);
}

}  // namespace
}  // namespace Vell::GameControllers
