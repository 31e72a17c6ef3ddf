/*
 * Reads and writes the listing of downloadable challenges, checks its entries, and works out the
 * audio files each one needs. ParseListing turns JSON text into entries and checks only the JSON
 * shape and number ranges; the content rules are in CheckEntry, which callers must run separately.
 * AudioFileNames and GetTotalNumAudioFilesOnline use the same two counts, so a change to the
 * naming by level must be made in both.
 */
#include "content/download/AssetBundleData.h"

#include <limits>
#include <stdexcept>

#include "engine/net/ContentFetcher.h"
#include "engine/storage/ContentPackage.h"

namespace Vell::GameControllers {
namespace {

// The explicit slash test limits the name to one path segment, on top of what IsSafeEntryName
// requires.
bool IsSingleSafeName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && Engine::IsSafeEntryName(name);
}

// rfind with position 0 can match only at the start, which makes it a prefix test. It is
// case-sensitive.
bool IsHttp(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

void Member(const Engine::Json& object, const char* name, std::string& out) {
    auto found = object.find(name);
    // A missing or null member leaves out untouched, so the entry keeps its default value.
    if (found == object.end() || found->is_null()) return;
    // A value that is not a string throws here, and ParseListing turns that into its error text.
    out = found->get<std::string>();
}

// A number out of the 32-bit range is refused, not wrapped or cut (a float
// in range is truncated as before).
void Member(const Engine::Json& object, const char* name, std::int32_t& out) {
    auto found = object.find(name);
    if (found == object.end() || found->is_null()) return;
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    constexpr auto high = std::numeric_limits<std::int32_t>::max();
    // Unsigned values are tested first because is_number_integer is also true for them, and
    // reading a huge one as int64 could wrap it into range.
    if (found->is_number_unsigned()) {
        if (const auto value = found->get<std::uint64_t>(); value <= static_cast<std::uint64_t>(high)) {
            out = static_cast<std::int32_t>(value);
            return;
        }
    } else if (found->is_number_integer()) {
        if (const auto value = found->get<std::int64_t>(); value >= low && value <= high) {
            out = static_cast<std::int32_t>(value);
            return;
        }
    } else if (found->is_number_float()) {
        // The bounds are one wider and exclusive because the cast drops the fraction: 2147483647.5
        // still gives 2147483647, while 2147483648.0 is refused. NaN fails both comparisons and is
        // refused too.
        if (const double value = found->get<double>(); value > low - 1.0 && value < high + 1.0) {
            out = static_cast<std::int32_t>(value);
            return;
        }
    } else {
        out = found->get<std::int32_t>();  // a boolean reads as 0 or 1; other kinds throw the parser's type error
        return;
    }
    // Reached only by numbers that failed their range test, since every accepted value has
    // returned already.
    throw std::runtime_error(std::string("\"") + name + "\" is out of range: " + found->dump());
}

}  // namespace

Engine::Json ToJson(const AssetBundleData& entry) {
    return Engine::Json{{"_downloadURL", entry.URL},
                        {"_sceneName", entry.SceneName},
                        {"_version", entry.Version},
                        {"_audioFilesCount", entry.AudioFilesCount},
                        {"_baseDownloadURL", entry.BaseDownloadURL},
                        {"_baseAudioFileName", entry.BaseAudioFileName},
                        {"_episodeName", entry.EpisodeName},
                        {"_difficultyLevelsCount", entry.DifficultyLevelsCount},
                        {"_challengeName", entry.ChallengeName},
                        {"_challengeId", entry.ChallengeId}};
}

// Produces the form ParseListing reads: an object whose "Data" array holds the entries in order.
std::string ListingText(const std::vector<AssetBundleData>& entries) {
    Engine::Json data = Engine::Json::array();
    for (const auto& entry : entries) data.push_back(ToJson(entry));
    return Engine::Json{{"Data", std::move(data)}}.dump(2) + "\n";
}

// Returns the entries, or nullopt with error set. One bad entry rejects the whole listing, and
// error is not touched on success.
std::optional<std::vector<AssetBundleData>> ParseListing(std::string_view text, std::string& error,
                                                         const std::string& base) {
    try {
        const Engine::Json document = Engine::Json::parse(text);
        if (!document.is_object()) throw std::runtime_error("the listing is not a JSON object");
        std::vector<AssetBundleData> entries;
        auto data = document.find("Data");
        // A listing without "Data" is valid and gives an empty vector, which differs from nullopt.
        if (data == document.end() || data->is_null()) return entries;
        if (!data->is_array()) throw std::runtime_error("\"Data\" is not an array");
        for (const auto& item : *data) {
            if (!item.is_object()) throw std::runtime_error("an entry of \"Data\" is not an object");
            AssetBundleData entry;
            Member(item, "_downloadURL", entry.URL);
            Member(item, "_sceneName", entry.SceneName);
            Member(item, "_version", entry.Version);
            Member(item, "_audioFilesCount", entry.AudioFilesCount);
            Member(item, "_baseDownloadURL", entry.BaseDownloadURL);
            Member(item, "_baseAudioFileName", entry.BaseAudioFileName);
            Member(item, "_episodeName", entry.EpisodeName);
            Member(item, "_difficultyLevelsCount", entry.DifficultyLevelsCount);
            Member(item, "_challengeName", entry.ChallengeName);
            Member(item, "_challengeId", entry.ChallengeId);
            // With a base, both addresses are resolved against it. Empty ones are skipped so that
            // they stay recognisably empty.
            if (!base.empty()) {
                if (!entry.URL.empty()) entry.URL = Engine::Net::ResolveUrl(base, entry.URL);
                if (!entry.BaseDownloadURL.empty())
                    entry.BaseDownloadURL = Engine::Net::ResolveUrl(base, entry.BaseDownloadURL);
            }
            entries.push_back(std::move(entry));
        }
        return entries;
    } catch (const std::exception& failure) {
        error = failure.what();
        return std::nullopt;
    }
}

// Gives the last path segment of the address: "audio/EP12/?v=3" loses its query, then the trailing
// slash, and yields "EP12".
std::string LocalFolderName(const std::string& baseDownloadUrl) {
    std::string path = baseDownloadUrl;
    // The query is cut first, because a slash inside it would otherwise be taken for a path
    // separator.
    if (auto query = path.find_first_of("?#"); query != std::string::npos) path.resize(query);
    while (!path.empty() && path.back() == '/') path.pop_back();
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Returns the first problem found as text, or an empty string when the entry passes.
std::string CheckEntry(const AssetBundleData& entry) {
    if (!IsSingleSafeName(entry.SceneName)) return "unsafe scene name '" + entry.SceneName + "'";
    if (!IsHttp(entry.URL)) return "package address is not http(s): '" + entry.URL + "'";
    if (entry.ChallengeId < FirstDownloadedChallengeId)
        return "challenge id " + std::to_string(entry.ChallengeId) + " is below " +
               std::to_string(FirstDownloadedChallengeId);
    // These limits keep one entry to at most 10000 * 100 = 1,000,000 audio files.
    if (entry.AudioFilesCount < 0 || entry.DifficultyLevelsCount < 0 || entry.AudioFilesCount > 10000 ||
        entry.DifficultyLevelsCount > 100)
        return "file or level count out of range";
    // The audio fields matter only when there are files to fetch, so an entry without audio may
    // leave them empty.
    if (entry.AudioFilesCount > 0) {
        if (!IsHttp(entry.BaseDownloadURL)) return "audio address is not http(s): '" + entry.BaseDownloadURL + "'";
        const std::string folder = LocalFolderName(entry.BaseDownloadURL);
        // The prefix test is case-sensitive: "EP12" passes and "ep12" does not.
        if (!IsSingleSafeName(folder) || folder.rfind("EP", 0) != 0)
            return "audio folder '" + folder + "' is not a single name starting with EP";
        if (!IsSingleSafeName(entry.BaseAudioFileName)) return "unsafe audio file name '" + entry.BaseAudioFileName + "'";
    }
    return {};
}

// File numbers start at 1 and levels at 0. Base "A" with 2 files and 2 levels gives A1_0, A1_1,
// A2_0, A2_1, each with ".m4a".
std::vector<std::string> AudioFileNames(const AssetBundleData& entry) {
    std::vector<std::string> names;
    for (int i = 1; i <= entry.AudioFilesCount; ++i) {
        // A single level has no level suffix, so the first file is "A1.m4a", not "A1_0.m4a".
        if (entry.DifficultyLevelsCount == 1) {
            names.push_back(entry.BaseAudioFileName + std::to_string(i) + ".m4a");
            continue;
        }
        // With a level count of 0 this loop adds nothing, so the entry has no names even if its
        // file count is positive.
        for (int j = 0; j < entry.DifficultyLevelsCount; ++j)
            names.push_back(entry.BaseAudioFileName + std::to_string(i) + "_" + std::to_string(j) + ".m4a");
    }
    return names;
}

// Sums files times levels over the entries: 5 files at 3 levels and 4 files at 1 level give 15 + 4
// = 19.
std::int32_t GetTotalNumAudioFilesOnline(const std::vector<AssetBundleData>& entries) {
    std::int32_t total = 0;
    for (const auto& entry : entries) {
        if (entry.AudioFilesCount <= 0) continue;
        // Zero or negative level counts become 0, matching the empty list AudioFileNames returns
        // for them.
        const int levels = entry.DifficultyLevelsCount >= 2 ? entry.DifficultyLevelsCount
                           : entry.DifficultyLevelsCount == 1 ? 1 : 0;
        total += entry.AudioFilesCount * levels;
    }
    return total;
}

}  // namespace Vell::GameControllers
