// The content download manager against a real static host (vell-server
// serve --content): start-up, updates, the fault table, clearing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <atomic>
#include <functional>

#include "content/download/DownloadRun.h"
#include "content/download/ContentHost.h"
#include "engine/log/Log.h"
#include "persistence/AppSettings.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace Vell::Testing {
namespace {

namespace fs = std::filesystem;
using GameControllers::AssetBundleData;

// Scene names in the order of the device's record, unsorted, so comparisons check the order too. A
// record that does not parse gives an empty list.
std::vector<std::string> RecordedScenes(const fs::path& data) {
    std::string error;
    auto entries = GameControllers::ParseListing(ReadFile(data / "assetbundles.json"), error);
    std::vector<std::string> scenes;
    if (entries)
        for (const auto& entry : *entries) scenes.push_back(entry.SceneName);
    return scenes;
}

// The installed packages of the cache, each checked file by file against what
// the host served: a package is there whole or not at all.
std::vector<std::string> InstalledScenes(const fs::path& cacheRoot) {
    std::vector<std::string> scenes;
    std::error_code ec;
    // With an error code a missing folder is an empty range, not an exception, so a cache without
    // packages gives an empty list.
    for (const auto& key : fs::directory_iterator(cacheRoot / "packages", ec)) {
        for (const auto& version : fs::directory_iterator(key.path(), ec)) {
            // Version folders start with "v"; anything else beside them is a leftover of an
            // unfinished install and fails the test.
            if (version.path().filename().string().rfind("v", 0) != 0) {
                ADD_FAILURE() << "left in the cache: " << version.path();
                continue;
            }
            for (const auto& scene : fs::directory_iterator(version.path() / "Scenes", ec)) {
                // The file name without .json is the scene name, from which the expected text is
                // rebuilt. A scene installed in two versions would appear twice and break the
                // callers' comparisons.
                const std::string name = scene.path().stem().string();
                EXPECT_EQ(ReadFile(scene.path()), TestSceneText(name)) << scene.path();
                scenes.push_back(name);
            }
        }
    }
    // Directory order is unspecified, so sorting makes the result comparable with a fixed list.
    std::sort(scenes.begin(), scenes.end());
    return scenes;
}

class DownloadManagerTest : public ::testing::Test {
protected:
    fs::path Host() const { return _folder / "host"; }
    fs::path Data() const { return _folder / "data"; }
    // Call after WriteTestHost has filled the folder. The database lies beside the host folder, so
    // it is not among the served files.
    std::unique_ptr<ContentHostProcess> StartHost() {
        return std::make_unique<ContentHostProcess>(Host(), _folder / "server.sqlite");
    }
    void SetUp() override { fs::create_directories(Data()); }

    // Declared before the cache, whose path is built from it, and destroyed after it.
    TempFolder _folder{"vell-download"};
    Engine::PackageCache _cache{_folder / "cache"};
};

// The plain case: two packages with 2 x 2 audio files each make 8 audio files and 10 files in all.
TEST_F(DownloadManagerTest, UpdateDownloadsEveryPackageAndItsAudioAndRecordsThem) {
    WriteTestHost(Host(), 2);
    auto host = StartHost();
    LogCapture log;
    DownloadRun run(Data(), _cache, host->Url("assetbundles.json"));
    ASSERT_TRUE(run.Started());
    EXPECT_TRUE(log.Has("Total assetbundles available online: 2"));
    EXPECT_TRUE(log.Has("Total audio files available online: 8"));
    EXPECT_TRUE(log.Has("totalNumFilesToDownload: 10"));
    EXPECT_EQ(run.State().UserData.NumAssetBundlesOnline, 2);

    ASSERT_TRUE(run.Update());
    EXPECT_EQ(RecordedScenes(Data()), (std::vector<std::string>{"EP9_P1", "EP9_P2"}));
    EXPECT_EQ(InstalledScenes(_cache.Location()), (std::vector<std::string>{"EP9_P1", "EP9_P2"}));
    // The host's EP9_P2/EP9_P2_2_1.m4a lands in a Dialogue folder on the device. Its text is
    // "audio EP9_P2" followed by level digit 2 and index 1.
    EXPECT_EQ(ReadFile(Data() / "EP9_P2/Dialogue/EP9_P2_2_1.m4a"), "audio EP9_P221");
    const auto& status = run.State().ContentUpdateStatus;
    EXPECT_EQ(status.PercentComplete, 100.0f);
    EXPECT_TRUE(status.ContentUpdateCompleted);
    EXPECT_FALSE(status.ContentUpdateCompletedWithErrors);
    const auto* challenge = run.State().Challenges.Find(101);
    ASSERT_NE(challenge, nullptr);
    EXPECT_EQ(challenge->ChallengeName(), "Test 2");
    EXPECT_EQ(challenge->SceneName(), "EP9_P2");
    EXPECT_EQ(run.State().UserData.GetLevelProgress(101), 1.0f) << "the update unlocks every challenge";
    // Exactly one request to stay awake and one release, in that order, for the whole update.
    EXPECT_EQ(run.screenAwake, (std::vector<bool>{true, false}));
    EXPECT_TRUE(run.filer.reports.empty());
    EXPECT_TRUE(log.Has("Update complete. undownloadedFiles count: 0"));
    EXPECT_TRUE(run.manager->IsAssetBundleLevel("EP9_P1"));
    EXPECT_FALSE(run.manager->IsAssetBundleLevel("EP1_Meeting"));
}

// The second run shares only the data folder and the cache with the first, so what it knows at
// start comes from disk.
TEST_F(DownloadManagerTest, NextStartCountsWhatIsOnTheDeviceAndDownloadsOnlyNewerVersions) {
    WriteTestHost(Host(), 2);
    auto host = StartHost();
    {
        DownloadRun run(Data(), _cache, host->Url("assetbundles.json"));
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.Update());
    }
    // The host keeps running while its folder is rewritten; the address stays the same and only
    // the version in the listing tells the packages apart.
    WriteTestHost(Host(), 2, 2);  // both packages republished as version 2 …
    fs::remove(Host() / "packages/EP9_P1.zip");  // … but only the second can be fetched
    LogCapture log;
    DownloadRun run(Data(), _cache, host->Url("assetbundles.json"));
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.State().ContentUpdateStatus.NumAssetBundlesOnDisk, 2);
    // 2 packages and 8 audio files from the first run, counted at start before any update.
    EXPECT_EQ(run.State().ContentUpdateStatus.TotalFilesDownloaded, 10);
    EXPECT_TRUE(run.State().Challenges.Find(100));
    ASSERT_TRUE(run.Update());
    EXPECT_TRUE(log.Has("Got new assetbundle for [EP9_P2], Version: 2"));
    EXPECT_TRUE(log.Has("Couldn't download bundle 'EP9_P1'"));
    // The cache is asked by address and version together, so the same address can be missing as 1
    // and present as 2.
    EXPECT_FALSE(_cache.Find(host->Url("packages/EP9_P2.zip"), 1)) << "version 2 replaced version 1";
    EXPECT_TRUE(_cache.Find(host->Url("packages/EP9_P2.zip"), 2));
    std::string error;
    auto record = GameControllers::ParseListing(ReadFile(Data() / "assetbundles.json"), error);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->size(), 2u);
    EXPECT_EQ((*record)[0].Version, 1) << "the package that failed keeps its old version";
    EXPECT_EQ((*record)[1].Version, 2) << "the newer version replaces the entry in place";
}

TEST_F(DownloadManagerTest, AnUpToDateDeviceDownloadsNothing) {
    WriteTestHost(Host(), 1);
    auto host = StartHost();
    {
        DownloadRun run(Data(), _cache, host->Url("assetbundles.json"));
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.Update());
    }
    // Captured only from here, so the first run's download lines cannot satisfy or spoil the
    // checks below.
    LogCapture log;
    DownloadRun run(Data(), _cache, host->Url("assetbundles.json"));
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.Update());
    EXPECT_FALSE(log.Has("Got new assetbundle"));
    EXPECT_FALSE(log.Has("assetbundle URL: "));
}

// --- the fault table ---

struct FaultCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    int packages;
    // Changes the host folder before the host starts.
    std::function<void(const fs::path& host)> breakHost;
    // Listing address (the running host's by default).
    std::function<std::string(const ContentHostProcess&)> listing;
    // Called between frames while the update runs; true when it acted.
    std::function<void(DownloadRun&, const LogCapture&)> duringUpdate;
    // Compared with the record in listing order and with the sorted installed scenes, so it must
    // be in sorted order as well.
    std::vector<std::string> recorded;  // scenes in the record afterwards
    // Relative to the content root: the test passes them through the host's Url(). Their number is
    // also the expected count of undownloaded files.
    std::vector<std::string> failedAddresses;  // ends of the addresses in the report
    // Independent of failedAddresses: a cancelled update ends with errors though no address
    // failed, and an unreadable listing ends without them.
    bool withErrors;
    const char* logLine;
};

void WriteRawPackage(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries,
                     bool asLink) {
    // A package that the tool would never write: an entry named by the case,
    // listed in a manifest of its own, optionally stored as a symbolic link.
    int code = 0;
    // Truncating drops the valid package that WriteTestHost put at this path, so none of its
    // entries remain.
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    Engine::PackageManifest manifest;
    manifest.Name = file.stem().string();
    manifest.Version = 1;
    // Sizes and hashes are correct, so the package can only be turned down for its entry's name or
    // type, not for a checksum.
    for (const auto& [name, bytes] : entries) manifest.Entries.push_back({name, bytes.size(), Engine::Sha256Hex(bytes)});
    const std::string manifestText = manifest.ToJsonText();
    auto add = [&](const std::string& name, const std::string& bytes, unsigned mode) {
        // The last argument 0 means libzip neither copies nor frees the bytes. They are read in
        // zip_close, so manifestText and entries must live until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0);
        // Zip keeps the Unix mode in the upper 16 bits of the external attributes, hence the
        // shift; the file type bits there mark an entry as a link.
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, mode << 16);
    };
    add("manifest.json", manifestText, S_IFREG | 0644);
    for (const auto& [name, bytes] : entries) add(name, bytes, asLink ? (S_IFLNK | 0777) : (S_IFREG | 0644));
    ASSERT_EQ(zip_close(archive), 0);
}

const std::vector<std::string> kAll3 = {"EP9_P1", "EP9_P2", "EP9_P3"};

class DownloadFaultTest : public DownloadManagerTest, public ::testing::WithParamInterface<FaultCase> {};

// One path for every row: fill the host, damage it, start it, update, then check that log, record,
// cache, report and state agree. An update must come to an end under each fault, with the intact
// packages kept.
TEST_P(DownloadFaultTest, EndsTheUpdateConsistently) {
    const FaultCase& fault = GetParam();
    WriteTestHost(Host(), fault.packages);
    if (fault.breakHost) fault.breakHost(Host());
    auto host = StartHost();
    const std::string listing = fault.listing ? fault.listing(*host) : host->Url("assetbundles.json");
    LogCapture log;
    DownloadRun run(Data(), _cache, listing);
    ASSERT_TRUE(run.Started());
    // The callback runs before each frame's check for the end, so a case can act on the log as it
    // grows.
    ASSERT_TRUE(run.Update([&] {
        if (fault.duringUpdate) fault.duringUpdate(run, log);
    }));

    EXPECT_TRUE(log.Has(fault.logLine)) << fault.logLine;
    EXPECT_EQ(RecordedScenes(Data()), fault.recorded);
    std::vector<std::string> installed = InstalledScenes(_cache.Location());
    EXPECT_EQ(installed, fault.recorded) << "only recorded packages are installed";
    EXPECT_TRUE(log.Has("Update complete. undownloadedFiles count: " + std::to_string(fault.failedAddresses.size())));
    if (fault.failedAddresses.empty()) {
        EXPECT_TRUE(run.filer.reports.empty());
    } else {
        ASSERT_EQ(run.filer.reports.size(), 1u);
        EXPECT_EQ(run.filer.reports[0].summary, "Content download failed");
        const std::string& description = run.filer.reports[0].description;
        // rfind from position 0 tests for a prefix: with one failed address the text must start
        // with "undownloadedFilesCount: 1 \n".
        EXPECT_EQ(description.rfind("undownloadedFilesCount: " + std::to_string(fault.failedAddresses.size()) + " \n", 0), 0u)
            << description;
        for (const auto& address : fault.failedAddresses)
            EXPECT_NE(description.find(host->Url(address)), std::string::npos) << description;
    }
    const auto& status = run.State().ContentUpdateStatus;
    EXPECT_EQ(status.ContentUpdateCompletedWithErrors, fault.withErrors);
    EXPECT_FALSE(run.manager->downloadIsActive());
    // Holds for the cancelled case too: the flag is down again once the update has ended.
    EXPECT_FALSE(run.manager->UpdateWasCancelledByUser);
    // Must come first, since back() on an empty vector is undefined.
    ASSERT_FALSE(run.screenAwake.empty());
    EXPECT_FALSE(run.screenAwake.back()) << "the screen may sleep again";
    for (const auto& scene : fault.recorded) {
        // The id comes from the last digit: EP9_P3 gives 99 + 3 = 102. This works for single-digit
        // scene numbers only.
        EXPECT_TRUE(run.State().Challenges.Find(99 + (scene.back() - '0'))) << scene << " joins the catalogue";
    }
    for (const auto& [id, challenge] : run.State().Challenges)
        EXPECT_EQ(run.State().UserData.GetLevelProgress(id), 1.0f) << "unlocked at the end of the update: " << id;
}

// A nullptr leaves the function empty, and the test checks for that before calling: no damage, the
// host's own listing, or nothing done during the update. Where one of three packages is bad, it is
// the second, so the third shows that the update went on.
INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadFaultTest,
    ::testing::Values(
        FaultCase{"HostDown", 2, nullptr,
                  [](const ContentHostProcess&) { return std::string("http://127.0.0.1:9/content/assetbundles.json"); },
                  nullptr, {}, {}, false, "Could not get online assetbundle info. Error: "},
        FaultCase{"ListingMalformed", 2, [](const fs::path& host) { WriteFile(host / "assetbundles.json", "{\"Data\": [{"); },
                  nullptr, nullptr, {}, {}, false, "Couldn't deserialize json: '"},
        FaultCase{"AudioFileMissing", 2, [](const fs::path& host) { fs::remove(host / "EP9_P2/EP9_P2_1_1.m4a"); },
                  nullptr, nullptr, {"EP9_P1", "EP9_P2"}, {"EP9_P2/EP9_P2_1_1.m4a"}, true,
                  "Couldn't download audio file from '"},
        FaultCase{"BadChecksum", 3,
                  [](const fs::path& host) {
                      // The manifest names another hash for the scene it lists.
                      Engine::PackageManifest manifest;
                      manifest.Name = "EP9_P2";
                      manifest.Version = 1;
                      std::string scene = TestSceneText("EP9_P2");
                      std::string hash = Engine::Sha256Hex(scene);
                      // Changes the first hex digit to 0, or to 1 if it was 0 already, so the hash
                      // differs whatever the scene text is. Size and name stay right.
                      hash[0] = hash[0] == '0' ? '1' : '0';
                      manifest.Entries.push_back({"Scenes/EP9_P2.json", scene.size(), hash});
                      int code = 0;
                      zip_t* archive = zip_open((host / "packages/EP9_P2.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
                      const std::string manifestText = manifest.ToJsonText();
                      zip_file_add(archive, "manifest.json", zip_source_buffer(archive, manifestText.data(), manifestText.size(), 0), 0);
                      zip_file_add(archive, "Scenes/EP9_P2.json", zip_source_buffer(archive, scene.data(), scene.size(), 0), 0);
                      // The sources are read here, which is why manifestText and scene are locals
                      // of the whole lambda.
                      ASSERT_EQ(zip_close(archive), 0);
                  },
                  nullptr, nullptr, {"EP9_P1", "EP9_P3"}, {"packages/EP9_P2.zip"}, true, "checksum does not match"},
        FaultCase{"DotDotEntry", 3,
                  [](const fs::path& host) {
                      // From the package's folder the path enters Scenes, returns with the first
                      // "..", and leaves the folder with the second.
                      WriteRawPackage(host / "packages/EP9_P2.zip", {{"Scenes/../../escaped.json", "{}"}}, false);
                  },
                  nullptr, nullptr, {"EP9_P1", "EP9_P3"}, {"packages/EP9_P2.zip"}, true, "unsafe name"},
        FaultCase{"LinkEntry", 3,
                  [](const fs::path& host) {
                      // For an entry stored as a link, the bytes are the link's target.
                      WriteRawPackage(host / "packages/EP9_P2.zip", {{"Scenes/EP9_P2.json", "/etc/passwd"}}, true);
                  },
                  nullptr, nullptr, {"EP9_P1", "EP9_P3"}, {"packages/EP9_P2.zip"}, true, "a link"},
        FaultCase{"TruncatedDownload", 3,
                  [](const fs::path& host) {
                      const std::string bytes = ReadFile(host / "packages/EP9_P2.zip");
                      // A zip ends with a record of at least 22 bytes, so losing 30 damages it
                      // whatever the size. The host starts afterwards and serves the shorter file
                      // as it is.
                      WriteFile(host / "packages/EP9_P2.zip", bytes.substr(0, bytes.size() - 30));
                  },
                  nullptr, nullptr, {"EP9_P1", "EP9_P3"}, {"packages/EP9_P2.zip"}, true, "refused"},
        FaultCase{"CancelDuringTheThirdOfFive", 5, nullptr, nullptr,
                  [](DownloadRun& run, const LogCapture& log) {
                      // Log lines stay once written, so the flag and the activity check keep later
                      // frames from cancelling again. The package asked for at that moment is
                      // still finished and recorded, hence three scenes, not two.
                      if (!run.manager->UpdateWasCancelledByUser && run.manager->downloadIsActive() &&
                          log.Has("assetbundle URL: ") && log.Has("EP9_P3.zip"))
                          run.manager->CancelUpdateContent();
                  },
                  kAll3, {}, true, "CancelAssetBundleUpdate..."}),
    [](const auto& info) { return std::string(info.param.name); });

// No host is started and the device is empty, so the totals can only come from the stored counts:
// 7 + 30 = 37.
TEST_F(DownloadManagerTest, HostDownAtStartKeepsTheStoredOnlineCounts) {
    LogCapture log;
    DownloadRun run(Data(), _cache, "http://127.0.0.1:9/content/assetbundles.json", [](Store::State& state) {
        state.UserData.NumAssetBundlesOnline = 7;
        state.UserData.NumAudioFilesOnline = 30;
    });
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.State().UserData.NumAssetBundlesOnline, 7);
    EXPECT_TRUE(log.Has("Use last stored NumAssetBundlesOnline: 7"));
    EXPECT_TRUE(log.Has("totalNumFilesToDownload: 37"));
}

// The start gives the learner the settings' built target level: 730 without
// settings and by default, 500 when they say so; the level held before does not count.
TEST_F(DownloadManagerTest, TheStartSetsTheBuiltTargetLevelOfTheSettings) {
    using DataContainers::TargetTOEICLevel;
    struct Case {
        std::optional<int> setting;  // none: no settings in the container
        TargetTOEICLevel before, after;
        const char* line;
    };
    // Each row starts from the level it does not expect, so a start that changed nothing would
    // fail.
    for (const Case& c : {Case{std::nullopt, TargetTOEICLevel::TOEIC_500, TargetTOEICLevel::TOEIC_730, "Built 730"},
                          Case{730, TargetTOEICLevel::TOEIC_500, TargetTOEICLevel::TOEIC_730, "Built 730"},
                          Case{500, TargetTOEICLevel::TOEIC_730, TargetTOEICLevel::TOEIC_500, "Built 500"}}) {
        SCOPED_TRACE(c.line);
        LogCapture log;
        GameControllers::AppSettings settings;
        if (c.setting) settings.BuiltTargetLevel = *c.setting;
        DownloadRun run(Data(), _cache, "http://127.0.0.1:9/content/assetbundles.json",
                        [&](Store::State& state) { state.UserData.TargetTOEICLevel = c.before; });
        // Bound after construction but before the first frame, in time for the manager's start.
        // Without a setting nothing is bound, which is the first row's case.
        if (c.setting) run.container.Bind<GameControllers::AppSettings>().FromInstance(settings);
        ASSERT_TRUE(run.Started());
        EXPECT_EQ(run.State().UserData.TargetTOEICLevel, c.after);
        EXPECT_TRUE(log.Has(c.line));
        // An empty optional never equals 500, so the row without settings also checks that "Built
        // 500" is absent.
        EXPECT_FALSE(log.Has(c.setting == 500 ? "Built 730" : "Built 500"));
    }
}

TEST_F(DownloadManagerTest, KilledMidUpdateLeavesAConsistentRecordAndTheNextUpdateCompletes) {
    WriteTestHost(Host(), 5);
    auto host = StartHost();
    {
        LogCapture log;
        DownloadRun run(Data(), _cache, host->Url("assetbundles.json"));
        ASSERT_TRUE(run.Started());
        // Started directly, because Update() would step until the end and leave no moment to stop
        // in.
        run.manager->StartUpdateContent();
        // The run ends (its objects and transfers go) while the third package is asked for.
        ASSERT_TRUE(run.StepUntil([&] { return log.Has("EP9_P3.zip"); }));
    }
    EXPECT_EQ(RecordedScenes(Data()), (std::vector<std::string>{"EP9_P1", "EP9_P2"}));
    auto installed = InstalledScenes(_cache.Location());
    // The third package may already be in the cache when the run ends, but not yet in the record;
    // both outcomes are valid as long as each installed package is whole.
    EXPECT_TRUE(installed == (std::vector<std::string>{"EP9_P1", "EP9_P2"}) || installed == kAll3);

    LogCapture log;
    DownloadRun run(Data(), _cache, host->Url("assetbundles.json"));
    ASSERT_TRUE(run.Started());
    // Two, even if the third package reached the cache: the count follows the record.
    EXPECT_EQ(run.State().ContentUpdateStatus.NumAssetBundlesOnDisk, 2);
    ASSERT_TRUE(run.Update());
    EXPECT_TRUE(log.Has("Update complete. undownloadedFiles count: 0"));
    EXPECT_EQ(RecordedScenes(Data()), (std::vector<std::string>{"EP9_P1", "EP9_P2", "EP9_P3", "EP9_P4", "EP9_P5"}));
    EXPECT_EQ(InstalledScenes(_cache.Location()),
              (std::vector<std::string>{"EP9_P1", "EP9_P2", "EP9_P3", "EP9_P4", "EP9_P5"}));
    EXPECT_EQ(run.State().ContentUpdateStatus.PercentComplete, 100.0f);
}

TEST_F(DownloadManagerTest, DeleteRemovesTheAudioFoldersTheRecordAndTheCache) {
    WriteTestHost(Host(), 2);
    auto host = StartHost();
    DownloadRun run(Data(), _cache, host->Url("assetbundles.json"));
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.Update());
    // A folder that no listing entry names, to show that deletion keeps to the content's own
    // folders.
    WriteFile(Data() / "Keep/file.txt", "not content");
    LogCapture log;
    run.manager->DeleteAssetBundleDataFromDisk();
    EXPECT_FALSE(fs::exists(Data() / "EP9_P1"));
    EXPECT_FALSE(fs::exists(Data() / "EP9_P2"));
    EXPECT_FALSE(fs::exists(Data() / "assetbundles.json"));
    EXPECT_TRUE(fs::exists(Data() / "Keep/file.txt"));
    // Also holds if clearing removed the packages folder itself, since a missing folder reads as
    // empty.
    EXPECT_TRUE(InstalledScenes(_cache.Location()).empty());
    EXPECT_TRUE(log.Has("Deleted dir "));
    EXPECT_TRUE(log.Has("Successfully cleaned the cache at " + _cache.Location().string()));
}

// Loading a challenge keeps its package open, and an open package blocks clearing of the cache.
TEST_F(DownloadManagerTest, DeleteWhileAPackageIsOpenLeavesTheCache) {
    WriteTestHost(Host(), 1);
    auto host = StartHost();
    DownloadRun run(Data(), _cache, host->Url("assetbundles.json"));
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.Update());
    bool done = false, ok = false;
    run.manager->LoadChallenge("EP9_P1", [&](bool success, const std::string&) {
        done = true;
        ok = success;
    });
    // Waits for the callback, not for success, so a failed load is reported at once by the next
    // check instead of using up all frames.
    ASSERT_TRUE(run.StepUntil([&] { return done; }));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(Engine::Resources::Exists("Scenes/EP9_P1")) << "the open package's scene is a resource";
    LogCapture log;
    run.manager->DeleteAssetBundleDataFromDisk();
    EXPECT_TRUE(log.Has("Cache is being used - could not clear"));
    // The files are compared with the served text as well, so a partly cleared package would fail
    // here.
    EXPECT_EQ(InstalledScenes(_cache.Location()), (std::vector<std::string>{"EP9_P1"}));
}

}  // namespace
}  // namespace Vell::Testing
