/*
 * Turns an episode folder into a static download host by running espeak-ng, ffmpeg and
 * rsvg-convert and zipping their results with the content files. BuildEpisode packs the challenges
 * one after another in the order of episode.json, collects a listing entry from each, and writes
 * the listing from those entries at the end. Helpers report failure by throwing, and BuildEpisode
 * turns the exception into its error text, so the first failure ends the build. One temporary
 * folder serves all challenges, and its files are overwritten from step to step.
 */
#include "tools/EpisodePacker.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "content/download/AssetBundleData.h"
#include "engine/json/Json.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/ContentPackage.h"

// POSIX leaves the declaration of this variable to the program. It is handed to posix_spawnp so
// that child programs get this process's environment.
extern char** environ;

namespace Vell::Tools {
namespace {

using Engine::Json;
namespace fs = std::filesystem;

// Opened in binary because PNG pictures are read through here as well as JSON text.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream text;
    // An empty file sets the fail bit on the target stream, yet str() still returns an empty
    // string, so it isn't treated as an error.
    text << in.rdbuf();
    return text.str();
}

Json ReadJson(const fs::path& file) {
    try {
        // Parse errors are rethrown with the file's path in front, since the parser sees just the
        // text and can't name the file.
        return Json::parse(ReadText(file));
    } catch (const Json::exception& failure) {
        throw std::runtime_error(file.string() + ": " + failure.what());
    }
}

class ProgressBar {
public:
    ProgressBar(bool enabled, std::string label, std::size_t total)
        : _enabled(enabled), _label(std::move(label)), _total(total) {}
    // Call at most _total times: beyond that the filled part could outgrow the width, and the
    // count of dots would go negative.
    void Step(const std::string& item) {
        ++_done;
        if (!_enabled) return;
        const int width = 30;
        // Integer division rounds down: 7 of 20 fills 30 * 7 / 20 = 10 cells. The test for zero
        // avoids dividing by it.
        const int filled = _total ? static_cast<int>(width * _done / _total) : width;
        // The carriage return redraws over the same line, and the escape sequence erases what a
        // longer item name left behind.
        std::cerr << "\r" << _label << " [" << std::string(filled, '#') << std::string(width - filled, '.') << "] "
                  << _done << "/" << _total << " " << item << "\033[K" << std::flush;
        if (_done == _total) std::cerr << "\n";
    }

private:
    bool _enabled;
    std::string _label;
    std::size_t _total;
    std::size_t _done = 0;
};

const char* VoiceFor(const std::string& speaker) { return speaker == "Ken" ? "en-us+m3" : "en-us+f3"; }

// Dialogue records with an audio location, in document order.
void CollectAudioLines(Json& node, std::vector<Json*>& lines) {
    // The collected pointers point into the document itself, so that callers can edit the records.
    // They hold as long as the document is neither moved nor restructured.
    if (node.is_object()) {
        auto location = node.find("_audioLocation");
        if (location != node.end() && location->is_string() && !location->get<std::string>().empty())
            lines.push_back(&node);
        // Also descends into a record that was just collected, so records nested in it are found
        // after it.
        for (auto& [key, value] : node.items()) CollectAudioLines(value, lines);
    } else if (node.is_array()) {
        for (auto& value : node) CollectAudioLines(value, lines);
    }
}

// Drops everything from a "<" to the next ">": "Hi <b>Ken</b>" becomes "Hi Ken". An unclosed "<"
// drops the rest of the text, and a lone ">" is dropped too.
std::string StripTags(const std::string& text) {
    std::string out;
    bool inTag = false;
    for (char c : text) {
        if (c == '<') inTag = true;
        else if (c == '>') inTag = false;
        else if (!inTag) out += c;
    }
    return out;
}

void MakeAudio(const fs::path& challengeDir, const Json& line, int number, int level, const fs::path& out,
               const fs::path& temp) {
    // Speech rates by level, counted from 0. Levels above 2 keep the last rate.
    static const int rates[] = {135, 150, 165};
    std::string error;
    fs::path source;
    for (const char* extension : {".m4a", ".wav"}) {
        auto authored = challengeDir / "recordings" / (std::to_string(number) + "_" + std::to_string(level) + extension);
        if (fs::is_regular_file(authored)) source = authored;
    }
    if (source.empty()) {
        source = temp / "line.wav";
        const std::string text = StripTags(line.value("_english", std::string()));
        const int rate = rates[std::min(level, 2)];
        // The "--" ends the options, so a dialogue text that begins with a dash is spoken and not
        // parsed as an option.
        if (!RunProgram({"espeak-ng", "-v", VoiceFor(line.value("_name", std::string())), "-s", std::to_string(rate), "-w",
                         source.string(), "--", text},
                        error))
            throw std::runtime_error("espeak-ng: " + error);
    }
    // Authored and synthesised audio both pass through here and come out in one format, with a
    // quarter second of silence added at the end. Reading from standard input is turned off so
    // that ffmpeg doesn't wait on the terminal.
    if (!RunProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", source.string(), "-af", "apad=pad_dur=0.25",
                     "-ar", "48000", "-ac", "1", "-c:a", "aac", "-b:a", "64k", out.string()},
                    error))
        throw std::runtime_error("ffmpeg: " + error);
}

GameControllers::AssetBundleData PackChallenge(const PackOptions& options, const std::string& scene,
                                               const std::string& episodeName, const fs::path& temp) {
    // The other fields are fixed fillers, so that the result depends on the scene name. This runs
    // before the name is joined to any path, because the output folder of that name is deleted
    // further down.
    if (!GameControllers::CheckEntry({"http://x/", scene, 1, 0, "", "", "", 0, "", 100}).empty() ||
        scene.rfind("EP", 0) != 0)
        throw std::runtime_error("challenge folder '" + scene + "' must be a single name starting with EP");
    const fs::path dir = options.EpisodeDir / scene;
    const Json details = ReadJson(dir / "challenge.json");
    GameControllers::AssetBundleData entry;
    entry.SceneName = scene;
    entry.ChallengeId = details.value("_challengeId", 0);
    entry.ChallengeName = details.value("_challengeName", std::string());
    entry.Version = details.value("_version", 1);
    entry.DifficultyLevelsCount = details.value("_difficultyLevels", 1);
    entry.EpisodeName = episodeName;
    entry.BaseAudioFileName = scene + "_";
    // Plain concatenation: BaseUrl has to be empty or end in "/".
    entry.URL = options.BaseUrl + "packages/" + scene + ".zip";
    entry.BaseDownloadURL = options.BaseUrl + scene + "/";
    if (entry.ChallengeId < GameControllers::FirstDownloadedChallengeId)
        throw std::runtime_error(scene + ": _challengeId must be " +
                                 std::to_string(GameControllers::FirstDownloadedChallengeId) + " or more");
    if (entry.DifficultyLevelsCount < 1) throw std::runtime_error(scene + ": _difficultyLevels must be 1 or more");

    std::vector<std::pair<std::string, std::string>> files;
    const fs::path scenePath = dir / "Scenes" / (scene + ".json");
    if (!fs::is_regular_file(scenePath)) throw std::runtime_error("missing " + scenePath.string());
    ReadJson(scenePath);  // must be JSON
    files.emplace_back("Scenes/" + scene + ".json", ReadText(scenePath));

    // Content assets, with audio locations made to name the downloaded files.
    std::vector<fs::path> assets;
    if (fs::is_directory(dir / "Conversations")) {
        for (const auto& item : fs::directory_iterator(dir / "Conversations"))
            if (item.path().extension() == ".json") assets.push_back(item.path());
    }
    // Directory iteration has no defined order. Sorting makes the line numbers repeatable, and the
    // recordings are matched by those numbers, so a new file that sorts earlier shifts the numbers
    // after it.
    std::sort(assets.begin(), assets.end());
    std::vector<Json> documents;
    std::vector<std::pair<Json*, int>> audioLines;  // line, number
    // audioLines keeps pointers into these documents. Without the reservation, a growing vector
    // would move them and leave the pointers dangling.
    documents.reserve(assets.size());
    int number = 0;
    for (const auto& asset : assets) {
        documents.push_back(ReadJson(asset));
        std::vector<Json*> lines;
        CollectAudioLines(documents.back(), lines);
        for (Json* line : lines) {
            // Numbering starts at 1 and runs on across files: two files with 2 and 3 lines give 1
            // to 5.
            ++number;
            audioLines.emplace_back(line, number);
        }
    }
    // Has to be set before the entry is passed to AudioFileNames below.
    entry.AudioFilesCount = number;
    const fs::path audioOut = options.OutDir / scene;
    // Clears the audio of an earlier build, so that files of lines since removed don't remain.
    fs::remove_all(audioOut);
    fs::create_directories(audioOut);
    const auto names = GameControllers::AudioFileNames(entry);
    ProgressBar audioBar(options.Progress, scene + " audio", names.size());
    std::size_t nameIndex = 0;
    for (auto& [line, n] : audioLines) {
        const int levels = entry.DifficultyLevelsCount;
        for (int level = 0; level < levels; ++level) {
            const std::string& name = names[nameIndex++];
            MakeAudio(dir, *line, n, level, audioOut / name, temp);
            audioBar.Step(name);
        }
        (*line)["_audioLocation"] = "Audio/DLC/" + scene + "/Dialogue/" + entry.BaseAudioFileName + std::to_string(n);
    }
    // Must follow the audio loop, which rewrites the locations inside these documents through the
    // pointers.
    for (std::size_t i = 0; i < assets.size(); ++i)
        files.emplace_back("Conversations/" + assets[i].filename().string(), documents[i].dump(2) + "\n");

    if (fs::is_directory(dir / "Prefabs")) {
        for (const auto& item : fs::recursive_directory_iterator(dir / "Prefabs")) {
            if (!item.is_regular_file() || item.path().extension() != ".json") continue;
            // Keeps subfolders, with "/" as separator on any platform: a file b.json in folder a
            // becomes "Prefabs/a/b.json".
            files.emplace_back("Prefabs/" + fs::relative(item.path(), dir / "Prefabs").generic_string(), ReadText(item.path()));
        }
    }
    std::vector<fs::path> pictures;
    if (fs::is_directory(dir / "images")) {
        for (const auto& item : fs::directory_iterator(dir / "images"))
            if (item.path().extension() == ".svg") pictures.push_back(item.path());
    }
    std::sort(pictures.begin(), pictures.end());
    // "EP3_HotelCheckIn" gives "EP3". Without an underscore find returns npos, and the whole name
    // is used.
    const std::string prefix = scene.substr(0, scene.find('_'));
    ProgressBar pictureBar(options.Progress, scene + " pictures", pictures.size());
    for (const auto& svg : pictures) {
        const fs::path png = temp / (svg.stem().string() + ".png");
        std::string error;
        if (!RunProgram({"rsvg-convert", svg.string(), "-o", png.string()}, error))
            throw std::runtime_error("rsvg-convert: " + error);
        files.emplace_back("Images/" + prefix + "/" + svg.stem().string() + ".png", ReadText(png));
        pictureBar.Step(svg.filename().string());
    }

    std::string error;
    fs::create_directories(options.OutDir / "packages");
    if (!Engine::ContentPackage::Write(options.OutDir / "packages" / (scene + ".zip"), scene, entry.Version, files, error))
        throw std::runtime_error(scene + ": " + error);
    return entry;
}

}  // namespace

// Needs at least one element in argv, the program's name, which is looked up on PATH. The child
// shares this process's standard error, so its own messages appear there, and error merely names
// the program.
bool RunProgram(const std::vector<std::string>& argv, std::string& error) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns its error code directly, so errno isn't consulted.
    if (const int code = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ); code != 0) {
        error = "cannot start " + argv[0] + ": " + std::strerror(code);
        return false;
    }
    int status = 0;
    // A program ended by a signal counts as failed. The exit status has meaning only once
    // WIFEXITED holds, hence the order of the tests.
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = argv[0] + " failed";
        return false;
    }
    return true;
}

bool BuildEpisode(const PackOptions& options, std::string& error) {
    // The process id keeps builds running at the same time out of each other's temporary files.
    const fs::path temp = fs::temp_directory_path() / ("vell-pack-" + std::to_string(getpid()));
    try {
        fs::create_directories(temp);
        const Json episode = ReadJson(options.EpisodeDir / "episode.json");
        const std::string episodeName = episode.value("episodeName", std::string());
        std::vector<GameControllers::AssetBundleData> entries;
        const auto challenges = episode.find("challenges");
        if (challenges == episode.end() || !challenges->is_array() || challenges->empty())
            throw std::runtime_error("episode.json: \"challenges\" must list the challenge folders");
        fs::create_directories(options.OutDir);
        for (const auto& name : *challenges) entries.push_back(PackChallenge(options, name.get<std::string>(), episodeName, temp));
        const auto written = Engine::AtomicFile::Write(options.OutDir / "assetbundles.json",
                                                       GameControllers::ListingText(entries));
        if (!written) throw std::runtime_error(written.error);
    } catch (const std::exception& failure) {
        error = failure.what();
        // The overload with an error code doesn't throw, so trouble in the cleanup can't replace
        // the error already recorded.
        std::error_code ec;
        fs::remove_all(temp, ec);
        return false;
    }
    // A temporary folder that can't be removed doesn't turn a finished build into a failure.
    std::error_code ec;
    fs::remove_all(temp, ec);
    return true;
}

}  // namespace Vell::Tools
