/*
 * Moves the user data between its live form, its stored form and JSON. On loading, ParseUserData
 * fills a UserDataSerializable and collects errors and warnings, then the UserData constructor
 * builds the lookup tables and finds the password. On saving, the path runs back through the
 * UserDataSerializable constructor, ToJson and ToJsonText. The stored form holds its tables as
 * plain lists of pairs, so it can carry a repeated key, which is settled only when the live tables
 * are built.
 */
#include "store/UserData.h"

#include "content/ContentHash.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "engine/json/JsonReader.h"
#include "engine/storage/StoredFile.h"

namespace Vell::DataContainers {

using Engine::Json;
using Engine::JsonObjectReader;

// The two enum casts check nothing. ParseUserData lets only 0 and 1 through for these members, and
// a stored form built in another way must keep to the same range.
UserData::UserData(const UserDataSerializable& stored, const ICredentialStore* credentials)
    : VocabData(stored.VocabData),
      SkillData(stored.SkillData),
      DwTotalLevels(stored.DwTotalLevels),
      MeetingStatus(static_cast<DataContainers::MeetingStatus>(stored.MeetingStatus)),
      HasViewedTutorial(stored.HasViewedTutorial),
      TargetTOEICLevel(static_cast<DataContainers::TargetTOEICLevel>(stored.TargetTOEICLevel)),
      MostRecentlyCompletedChallenge(stored.MostRecentlyCompletedChallenge),
      NumAssetBundlesOnline(stored.NumAssetBundlesOnline),
      NumAudioFilesOnline(stored.NumAudioFilesOnline),
      Username(stored.Username) {
    // A key that appears twice in the file: the later pair wins, in the place of the first.
    for (const auto& pair : stored.ChallengeRewardsViewed) ChallengeRewardsViewed.Set(pair.Key(), pair.Value());
    // Set is needed because Add throws on a repeated key. The pairs (3, 0.2), (5, 1), (3, 0.7)
    // give 3 with 0.7 first, then 5 with 1.
    for (const auto& pair : stored.LevelProgress) LevelProgress.Set(pair.Key(), pair.Value());
    // A password in the stored form wins; the credential store is asked only when there is none. A
    // key without an entry and a null store both end as "".
    if (!stored.Password.empty()) {
        Password = stored.Password;
    } else if (credentials) {
        Password = credentials->Get(PasswordCredentialKey).value_or("");
    } else {
        Password = "";
    }
}

// A challenge without an entry counts as 0, so the caller can't tell it from one recorded at 0.
// Find adds nothing to the table, unlike operator[].
float UserData::GetLevelProgress(std::int32_t challengeId) const {
    const float* progress = LevelProgress.Find(challengeId);
    return progress ? *progress : 0.0f;
}

namespace {

// Hashes the bit pattern instead of converting the number, which would make 0.2 and 0.7 both 0.
// For example, 1.0f gives 0x3F800000, or 1065353216.
std::int32_t HashFloat(float value) {
    if (value == 0.0f) value = 0.0f;  // -0 and 0 are equal, so they hash alike
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    // Copying the bytes is the defined way to see a float's bits; reading it through an integer
    // pointer would break the aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<std::int32_t>(bits);
}

// Starts from the count so that lists of false flags differ by length. With the fold h * 397 ^ x,
// a start of 0 would leave {false} and {false, false} both at 0; from their counts they reach 397
// and 315218.
std::int32_t HashFlags(const std::vector<bool>& flags) {
    std::int32_t h = static_cast<std::int32_t>(flags.size());
    for (bool flag : flags) h = HashFold(h, flag ? 1 : 0);
    return h;
}

// The result depends on the order of the items, which suits OrderedTable, where the same pairs in
// another order make an unequal table. An empty list gives 0.
template <class T, class F>
std::int32_t HashList(const T& list, F hashOne) {
    std::int32_t h = 0;
    for (const auto& item : list) h = HashFold(h, hashOne(item));
    return h;
}

// A progress fraction as the file may hold it: within 0..1 and finite.
float ProgressInRange(float value) {
    // NaN must be caught first: it compares false with both bounds, so clamp would hand it back
    // unchanged. The infinities need no such test and end at 0 or 1.
    if (std::isnan(value)) return 0.0f;
    return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

// Username and Password take part, so two users with the same progress are still told apart.
// Moving a fold changes the result.
std::int32_t UserData::GetHashCode() const {
    std::int32_t h = HashList(VocabData, [](const auto& v) { return v.GetHashCode(); });
    h = HashFold(h, HashList(SkillData, [](const auto& s) { return s.GetHashCode(); }));
    // The challenge id is folded in with its flags, so the same flags under another id count as a
    // difference.
    h = HashFold(h, HashList(ChallengeRewardsViewed, [](const auto& e) { return HashFold(e.first, HashFlags(e.second)); }));
    h = HashFold(h, DwTotalLevels);
    h = HashFold(h, static_cast<std::int32_t>(MeetingStatus));
    h = HashFold(h, HasViewedTutorial ? 1 : 0);
    h = HashFold(h, static_cast<std::int32_t>(TargetTOEICLevel));
    h = HashFold(h, HashText(MostRecentlyCompletedChallenge));
    h = HashFold(h, HashList(LevelProgress, [](const auto& e) { return HashFold(e.first, HashFloat(e.second)); }));
    h = HashFold(h, NumAssetBundlesOnline);
    h = HashFold(h, NumAudioFilesOnline);
    h = HashFold(h, HashText(Username));
    h = HashFold(h, HashText(Password));
    return h;
}

// Password is left empty whatever userData holds, so after a save and a load it can come back only
// from the credential store. An absent Username or MostRecentlyCompletedChallenge is stored as ""
// and is loaded as "", no longer as absent.
UserDataSerializable::UserDataSerializable(const UserData& userData)
    : VocabData(userData.VocabData),
      SkillData(userData.SkillData),
      DwTotalLevels(userData.DwTotalLevels),
      MeetingStatus(static_cast<std::int32_t>(userData.MeetingStatus)),
      HasViewedTutorial(userData.HasViewedTutorial),
      TargetTOEICLevel(static_cast<std::int32_t>(userData.TargetTOEICLevel)),
      MostRecentlyCompletedChallenge(userData.MostRecentlyCompletedChallenge.value_or("")),
      NumAssetBundlesOnline(userData.NumAssetBundlesOnline),
      NumAudioFilesOnline(userData.NumAudioFilesOnline),
      Username(userData.Username.value_or("")),
      Password("") {
    // The pairs are copied in table order, so the tables rebuilt on loading enumerate in the same
    // order.
    for (const auto& [key, flags] : userData.ChallengeRewardsViewed) ChallengeRewardsViewed.emplace_back(key, flags);
    for (const auto& [key, progress] : userData.LevelProgress) LevelProgress.emplace_back(key, progress);
}

// The member names must match those ParseUserData reads. A name changed only here would be
// reported as unknown on the next load, and its value would fall back to the default.
Json ToJson(const UserDataSerializable& stored) {
    Json out = Json::object();
    Json vocab = Json::array();
    for (const auto& v : stored.VocabData) vocab.push_back(ToJson(v));
    out["VocabData"] = std::move(vocab);
    Json skills = Json::array();
    for (const auto& s : stored.SkillData) skills.push_back(ToJson(s));
    out["SkillData"] = std::move(skills);
    Json rewards = Json::array();
    for (const auto& pair : stored.ChallengeRewardsViewed) {
        Json flags = Json::array();
        for (bool flag : pair.Value()) flags.push_back(flag);
        Json entry = Json::object();
        entry["_key"] = pair.Key();
        entry["_value"] = std::move(flags);
        rewards.push_back(std::move(entry));
    }
    out["ChallengeRewardsViewed"] = std::move(rewards);
    out["DwTotalLevels"] = stored.DwTotalLevels;
    out["MeetingStatus"] = stored.MeetingStatus;
    out["HasViewedTutorial"] = stored.HasViewedTutorial;
    out["TargetTOEICLevel"] = stored.TargetTOEICLevel;
    out["MostRecentlyCompletedChallenge"] = stored.MostRecentlyCompletedChallenge;
    Json progress = Json::array();
    for (const auto& pair : stored.LevelProgress) {
        Json entry = Json::object();
        entry["_key"] = pair.Key();
        // The range is enforced on writing so that the file can be read back without a range
        // error: 1.2 is written as 1 and NaN as 0. The stored form itself is not changed.
        entry["_value"] = Engine::FloatToJson(ProgressInRange(pair.Value()));
        progress.push_back(std::move(entry));
    }
    out["LevelProgress"] = std::move(progress);
    out["NumAssetBundlesOnline"] = stored.NumAssetBundlesOnline;
    out["NumAudioFilesOnline"] = stored.NumAudioFilesOnline;
    out["Username"] = stored.Username;
    out["Password"] = stored.Password;
    return out;
}

std::string ToJsonText(const UserDataSerializable& stored) { return Engine::DumpCompact(ToJson(stored)); }

namespace {

// Reading numbers that are of the right type but out of range for their
// member: the member is reported in the errors and clamped or defaulted,
// the rest of the file is kept. A number of the wrong kind (12.5 for an
// integer) or another type is still a JsonReadError.
class RangeChecks {
public:
    explicit RangeChecks(std::vector<std::string>& errors) : _errors(errors) {}

    // Clamp takes the nearest bound and suits counts, where it stays closest to what was written.
    // UseFallback suits numbers that stand for a choice, where the nearest bound would pick an
    // unrelated option.
    enum class OutOfRange { Clamp, UseFallback };

    // An absent member gives the fallback without a note, while a whole number outside min..max is
    // noted and replaced. With the full 32-bit range and Clamp, 3000000000 becomes 2147483647;
    // with 0..1 and UseFallback, 7 becomes the fallback 0.
    std::int32_t Int(const JsonObjectReader& in, std::string_view key, std::int32_t min, std::int32_t max,
                     std::int32_t fallback, OutOfRange rule) const {
        const Json* member = in.Find(key);
        if (!member) return fallback;
        const std::string path = Engine::JsonPathAppend(in.Path(), key);
        // The comparison is made in double, which holds each 32-bit integer exactly, so the bounds
        // are exact and the cast runs only on a number that fits.
        const std::optional<double> number = Integral(*member);
        if (!number) return Engine::JsonAsInt(*member, path);  // throws: not an integer
        if (*number >= min && *number <= max) return static_cast<std::int32_t>(*number);
        const std::int32_t used =
            rule == OutOfRange::Clamp ? (*number < min ? min : max) : fallback;
        Note(path, *member, std::to_string(min) + ".." + std::to_string(max), std::to_string(used));
        return used;
    }

    // A table key out of the 32-bit range: the entry is left out.
    std::optional<std::int32_t> Key(const JsonObjectReader& in) const {
        const Json* member = in.Find("_key");
        // An entry without "_key" belongs to challenge id 0, and nothing is noted.
        if (!member) return 0;
        const std::string path = Engine::JsonPathAppend(in.Path(), "_key");
        const std::optional<double> number = Integral(*member);
        if (!number) return Engine::JsonAsInt(*member, path);
        constexpr double min = std::numeric_limits<std::int32_t>::min();
        constexpr double max = std::numeric_limits<std::int32_t>::max();
        if (*number >= min && *number <= max) return static_cast<std::int32_t>(*number);
        // Clamping would attach the entry to a different challenge, so the caller gets nullopt and
        // drops it.
        _errors.push_back(path + ": " + Engine::DumpCompact(*member) +
                            " is not a 32-bit challenge id; the entry is left out");
        return std::nullopt;
    }

    // A missing value is 0 without a note. Outside 0..1 the nearer bound is used and noted: 1.5
    // gives 1 and -0.2 gives 0.
    float Progress(const JsonObjectReader& in) const {
        const Json* member = in.Find("_value");
        if (!member) return 0.0f;
        const std::string path = Engine::JsonPathAppend(in.Path(), "_value");
        if (!member->is_number()) return Engine::JsonAsFloat(*member, path);  // throws: not a number
        const double number = member->get<double>();
        if (number >= 0.0 && number <= 1.0) return static_cast<float>(number);
        const float used = number < 0.0 ? 0.0f : 1.0f;
        Note(path, *member, "0..1", Engine::DumpCompact(Engine::FloatToJson(used)));
        return used;
    }

private:
    // Accepts a whole number however it is written, so 12 and 12.0 both give 12, while 12.5 and
    // values that are not numbers give nullopt.
    static std::optional<double> Integral(const Json& value) {
        if (value.is_number_integer() || value.is_number_unsigned()) return value.get<double>();
        if (value.is_number_float()) {
            const double d = value.get<double>();
            // Infinity equals its own truncation, so it has to be excluded by isfinite.
            if (std::isfinite(d) && std::trunc(d) == d) return d;
        }
        return std::nullopt;
    }

    // For a MeetingStatus of 7, the text after the path reads "7 is out of range (0..1); using 0".
    void Note(const std::string& path, const Json& found, const std::string& range, const std::string& used) const {
        _errors.push_back(path + ": " + Engine::DumpCompact(found) + " is out of range (" + range + "); using " +
                            used);
    }

    // Borrowed from the result that ParseUserData is filling. Being a reference, it also lets the
    // const methods append to it.
    std::vector<std::string>& _errors;
};

}  // namespace

UserDataReadResult ParseUserData(std::string_view text) {
    Json json = Engine::ParseJsonText(text);
    JsonObjectReader in(json, "");
    UserDataReadResult result;
    UserDataSerializable& stored = result.Stored;
    // Range errors go straight into result.Errors, so result has to exist before this object and
    // outlast it.
    const RangeChecks ranged(result.Errors);
    using OutOfRange = RangeChecks::OutOfRange;
    constexpr std::int32_t intMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t intMax = std::numeric_limits<std::int32_t>::max();

    // Unknown members only add a warning and the read goes on. Each list passed in must name all
    // the members read from that element, or a member in use is reported as ignored.
    auto noteUnknown = [&](const JsonObjectReader& object, std::initializer_list<std::string_view> known) {
        for (const auto& name : object.UnknownMembers(known)) {
            result.Warnings.push_back("unknown member ignored: " + Engine::JsonPathAppend(object.Path(), name));
        }
    };

    in.ObjectArray("VocabData", [&](const JsonObjectReader& element) {
        DataContainers::VocabData vocab;
        Read(element, vocab);
        noteUnknown(element, {"_english", "_japanese", "_audioLocation"});
        stored.VocabData.push_back(std::move(vocab));
    });
    in.ObjectArray("SkillData", [&](const JsonObjectReader& element) {
        DataContainers::SkillData skill;
        skill.HeaderText = element.String("_headerText");
        skill.ProgressValue = ranged.Int(element, "_progressValue", intMin, intMax, 0, OutOfRange::Clamp);
        noteUnknown(element, {"_headerText", "_progressValue"});
        stored.SkillData.push_back(std::move(skill));
    });
    in.ObjectArray("ChallengeRewardsViewed", [&](const JsonObjectReader& element) {
        noteUnknown(element, {"_key", "_value"});
        auto key = ranged.Key(element);
        auto flags = element.BoolArray("_value");
        // Entries are appended even when the key is already there; the UserData constructor
        // decides between them.
        if (key) stored.ChallengeRewardsViewed.emplace_back(*key, std::move(flags));
    });
    stored.DwTotalLevels = ranged.Int(in, "DwTotalLevels", intMin, intMax, 0, OutOfRange::Clamp);
    // 0 is Ask_your_boss_First, which an absent or out-of-range number therefore selects; for
    // TargetTOEICLevel below, 0 is TOEIC_500.
    stored.MeetingStatus = ranged.Int(in, "MeetingStatus", 0, 1, 0, OutOfRange::UseFallback);
    stored.HasViewedTutorial = in.Bool("HasViewedTutorial");
    stored.TargetTOEICLevel = ranged.Int(in, "TargetTOEICLevel", 0, 1, 0, OutOfRange::UseFallback);
    stored.MostRecentlyCompletedChallenge = in.String("MostRecentlyCompletedChallenge");
    in.ObjectArray("LevelProgress", [&](const JsonObjectReader& element) {
        noteUnknown(element, {"_key", "_value"});
        auto key = ranged.Key(element);
        // Read before the key is tested, so an out-of-range "_value" is noted even when its entry
        // is left out.
        const float progress = ranged.Progress(element);
        if (key) stored.LevelProgress.emplace_back(*key, progress);
    });
    stored.NumAssetBundlesOnline = ranged.Int(in, "NumAssetBundlesOnline", intMin, intMax, 0, OutOfRange::Clamp);
    stored.NumAudioFilesOnline = ranged.Int(in, "NumAudioFilesOnline", intMin, intMax, 0, OutOfRange::Clamp);
    stored.Username = in.String("Username");
    stored.Password = in.String("Password");

    // A member added to the stored form needs its name in this list as well as a read above.
    for (const auto& name : in.UnknownMembers({"VocabData", "SkillData", "ChallengeRewardsViewed", "DwTotalLevels",
                                               "MeetingStatus", "HasViewedTutorial", "TargetTOEICLevel",
                                               "MostRecentlyCompletedChallenge", "LevelProgress",
                                               "NumAssetBundlesOnline", "NumAudioFilesOnline", "Username",
                                               "Password"})) {
        result.Warnings.push_back("unknown member ignored: " + Engine::JsonPathAppend(std::string(), name));
    }
    // Runs on the finished lists and only reports; both pairs stay in the stored form. Keys 4, 9,
    // 4 give one warning, for index 2. The index is that of the stored list, which entries dropped
    // for their key never enter.
    auto noteDuplicates = [&](const auto& pairs, const char* member) {
        std::unordered_set<std::int32_t> seen;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (!seen.insert(pairs[i].Key()).second) {
                result.Warnings.push_back(std::string("duplicate key ") + std::to_string(pairs[i].Key()) + " at /" +
                                          member + "/" + std::to_string(i) + ": the later value is used");
            }
        }
    };
    noteDuplicates(stored.ChallengeRewardsViewed, "ChallengeRewardsViewed");
    noteDuplicates(stored.LevelProgress, "LevelProgress");
    return result;
}

}  // namespace Vell::DataContainers
