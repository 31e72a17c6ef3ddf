#pragma once
// One downloadable challenge, and the listing of them: {"Data": [entry, …]}
// (the host's listing and the device's record "assetbundles.json" alike).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"

namespace Vell::GameControllers {

struct AssetBundleData {
    std::string URL;                      // "_downloadURL": the package
    std::string SceneName;                // "_sceneName": the key of an entry
    std::int32_t Version = 0;             // "_version"
    std::int32_t AudioFilesCount = 0;     // "_audioFilesCount": per difficulty level
    std::string BaseDownloadURL;          // "_baseDownloadURL": its last folder is the local folder
    std::string BaseAudioFileName;        // "_baseAudioFileName"
    std::string EpisodeName;              // "_episodeName"
    std::int32_t DifficultyLevelsCount = 0;  // "_difficultyLevelsCount"
    std::string ChallengeName;            // "_challengeName"
    std::int32_t ChallengeId = 0;         // "_challengeId"

    friend bool operator==(const AssetBundleData&, const AssetBundleData&) = default;
};

// Downloaded challenges take catalogue ids from here up.
constexpr std::int32_t FirstDownloadedChallengeId = 100;
// The most audio files one listing may name (all entries together); the
// counts of files to download stay well inside 32 bits.
constexpr std::int64_t MaxAudioFilesPerListing = 1'000'000;

Engine::Json ToJson(const AssetBundleData& entry);
// {"Data": [...]} with two-space indentation.
std::string ListingText(const std::vector<AssetBundleData>& entries);

// The entries of a listing text, in order. Nullopt with the parser's message
// when the text is not a listing. Addresses are made absolute against base
// when it is given (an address in a listing may be relative to the
// listing's own address).
std::optional<std::vector<AssetBundleData>> ParseListing(std::string_view text, std::string& error,
                                                         const std::string& base = {});

// Why an entry may not be used, or empty: the scene name, audio base name
// and local folder name are single safe names, the folder starts with "EP",
// the id is at least FirstDownloadedChallengeId, counts are not negative,
// the addresses are http(s).
std::string CheckEntry(const AssetBundleData& entry);

// The last folder name of BaseDownloadURL ("http://h/c/EP3_A/" -> "EP3_A").
std::string LocalFolderName(const std::string& baseDownloadUrl);

// The audio file names of an entry, in download order: for i from 1 to
// AudioFilesCount, "{Base}{i}.m4a" with one level, else "{Base}{i}_{j}.m4a"
// for each level j.
std::vector<std::string> AudioFileNames(const AssetBundleData& entry);

// AudioFilesCount × levels (levels: the count when 2 or more, 1 for 1, 0 for
// less), summed over the entries with files.
std::int32_t GetTotalNumAudioFilesOnline(const std::vector<AssetBundleData>& entries);

}  // namespace Vell::GameControllers
