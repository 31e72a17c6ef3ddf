// The content listing as fetched from the host, read against the listing's
// own address. Every entry kept is usable as it stands: it passes CheckEntry,
// its scene name is kept once, its audio goes to single safe file names in
// its "EP" folder, and the totals add up. Once written to the device's record
// and read back (as the next start does, without a base address) the entries
// are the same.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "content/download/AssetBundleData.h"
#include "content/download/AssetBundleDownloadManager.h"
#include "engine/storage/ContentPackage.h"

namespace {

using Vell::GameControllers::AssetBundleData;

constexpr const char* kListingAddress = "http://127.0.0.1:8000/content/assetbundles.json";
// Names are listed for entries up to this many files (larger ones are only
// counted: listing a million names per input would starve the fuzzer).
constexpr std::int64_t kNamesListedUpTo = 20000;

std::int64_t FilesOf(const AssetBundleData& entry) {
    if (entry.AudioFilesCount <= 0) return 0;
    const std::int64_t levels = entry.DifficultyLevelsCount >= 2 ? entry.DifficultyLevelsCount
                                : entry.DifficultyLevelsCount == 1 ? 1 : 0;
    return static_cast<std::int64_t>(entry.AudioFilesCount) * levels;
}

void CheckUsable(const AssetBundleData& entry) {
    using namespace Vell::GameControllers;
    if (!CheckEntry(entry).empty()) __builtin_trap();
    if (entry.AudioFilesCount <= 0) return;
    const std::string folder = LocalFolderName(entry.BaseDownloadURL);
    if (folder.rfind("EP", 0) != 0 || !Vell::Engine::IsSafeEntryName(folder) ||
        folder.find('/') != std::string::npos)
        __builtin_trap();
    const std::int64_t files = FilesOf(entry);
    if (files > kNamesListedUpTo) return;
    const std::vector<std::string> names = AudioFileNames(entry);
    if (entry.DifficultyLevelsCount != 0 && static_cast<std::int64_t>(names.size()) != files) __builtin_trap();
    std::set<std::string> distinct;
    for (const auto& name : names) {
        if (!Vell::Engine::IsSafeEntryName(name) || name.find('/') != std::string::npos) __builtin_trap();
        if (!distinct.insert(name).second) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vell::Fuzz::QuietProcessSetup();
    using namespace Vell::GameControllers;
    std::vector<AssetBundleData> listing;
    AssetBundleDownloadManager::ReadAssetBundleData(std::string(Vell::Fuzz::AsText(data, size)), &listing,
                                                    kListingAddress);
    std::set<std::string> scenes;
    std::int64_t total = 0;
    for (const auto& entry : listing) {
        CheckUsable(entry);
        if (!scenes.insert(entry.SceneName).second) __builtin_trap();
        total += FilesOf(entry);
    }
    const std::int32_t counted = GetTotalNumAudioFilesOnline(listing);
    if (total <= INT32_MAX && counted != total) __builtin_trap();

    std::vector<AssetBundleData> record;
    AssetBundleDownloadManager::ReadAssetBundleData(ListingText(listing), &record);
    if (record != listing) __builtin_trap();
    if (!AssetBundleDownloadManager::GetNewOrUpdatedAssetBundles(listing, record).empty()) __builtin_trap();
    return 0;
}
