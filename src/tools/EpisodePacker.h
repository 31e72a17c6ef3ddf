#pragma once
// Builds the downloadable form of an episode folder (vell-pack build).
//
// Episode folder:
//   episode.json                 {"episodeName": "Episode 3", "challenges": ["EP3_HotelCheckIn", ...]}
//   <Scene>/challenge.json       {"_challengeId": 100, "_challengeName": "...", "_version": 1,
//                                 "_difficultyLevels": 2}
//   <Scene>/Scenes/<Scene>.json  the challenge scene (the app's scene format)
//   <Scene>/Conversations/*.json content assets; every dialogue record with a
//                                non-empty "_audioLocation" gets model audio
//   <Scene>/Prefabs/**.json      templates of its own (optional)
//   <Scene>/images/*.svg         pictures, packaged as Images/<Prefix>/<Name>.png
//                                (<Prefix>: the scene name up to its first "_")
//   <Scene>/recordings/<n>_<level>.wav|.m4a  authored audio for the n-th audio
//                                line at a level (optional; else espeak-ng)
//
// Output folder (a ready static host):
//   assetbundles.json            the listing {"Data": [AssetBundleData, ...]}
//   packages/<Scene>.zip         one content package per challenge
//   <Scene>/<Scene>_<n>_<level>.m4a   dialogue audio (AAC, 48 kHz), or
//   <Scene>/<Scene>_<n>.m4a      for a challenge with one level
// In the package, the n-th audio line's "_audioLocation" reads
// "Audio/DLC/<Scene>/Dialogue/<Scene>_<n>", which the app completes with
// "_<level>" and finds in the folder the download manager fills.
// Listing addresses are BASE_URL + "packages/<Scene>.zip" and BASE_URL +
// "<Scene>/"; an empty BASE_URL leaves them relative to the listing.
#include <filesystem>
#include <functional>
#include <string>

namespace Vell::Tools {

struct PackOptions {
    std::filesystem::path EpisodeDir;
    std::filesystem::path OutDir;
    std::string BaseUrl;
    bool Progress = true;  // progress bars on standard error
};

// False with error set when the episode cannot be built; what was written
// so far stays in OutDir (the listing is written last).
bool BuildEpisode(const PackOptions& options, std::string& error);

// Runs a program with these arguments (no shell); true when it exits with 0.
bool RunProgram(const std::vector<std::string>& argv, std::string& error);

}  // namespace Vell::Tools
