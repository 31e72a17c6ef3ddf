#include "store/UserData.h"

#include "content/ContentHash.h"
#include <cstring>
#include <unordered_set>

#include "engine/json/JsonReader.h"

namespace Vell::DataContainers {

using Engine::Json;
using Engine::JsonObjectReader;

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
    for (const auto& pair : stored.LevelProgress) LevelProgress.Set(pair.Key(), pair.Value());
    if (!stored.Password.empty()) {
        Password = stored.Password;
    } else if (credentials) {
        Password = credentials->Get(PasswordCredentialKey).value_or("");
    } else {
        Password = "";
    }
}

float UserData::GetLevelProgress(std::int32_t challengeId) const {
    const float* progress = LevelProgress.Find(challengeId);
    return progress ? *progress : 0.0f;
}

namespace {

std::int32_t HashFloat(float value) {
    if (value == 0.0f) value = 0.0f;  // -0 and 0 are equal, so they hash alike
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<std::int32_t>(bits);
}

std::int32_t HashFlags(const std::vector<bool>& flags) {
    std::int32_t h = static_cast<std::int32_t>(flags.size());
    for (bool flag : flags) h = HashFold(h, flag ? 1 : 0);
    return h;
}

template <class T, class F>
std::int32_t HashList(const T& list, F hashOne) {
    std::int32_t h = 0;
    for (const auto& item : list) h = HashFold(h, hashOne(item));
    return h;
}

}  // namespace

std::int32_t UserData::GetHashCode() const {
    std::int32_t h = HashList(VocabData, [](const auto& v) { return v.GetHashCode(); });
    h = HashFold(h, HashList(SkillData, [](const auto& s) { return s.GetHashCode(); }));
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
    for (const auto& [key, flags] : userData.ChallengeRewardsViewed) ChallengeRewardsViewed.emplace_back(key, flags);
    for (const auto& [key, progress] : userData.LevelProgress) LevelProgress.emplace_back(key, progress);
}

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
        entry["_value"] = Engine::FloatToJson(pair.Value());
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

UserDataReadResult ParseUserData(std::string_view text) {
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) throw Engine::JsonReadError("/: not valid JSON (damaged or truncated text)");
    JsonObjectReader in(json, "");
    UserDataReadResult result;
    UserDataSerializable& stored = result.Stored;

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
        Read(element, skill);
        noteUnknown(element, {"_headerText", "_progressValue"});
        stored.SkillData.push_back(std::move(skill));
    });
    in.ObjectArray("ChallengeRewardsViewed", [&](const JsonObjectReader& element) {
        noteUnknown(element, {"_key", "_value"});
        stored.ChallengeRewardsViewed.emplace_back(element.Int("_key"), element.BoolArray("_value"));
    });
    stored.DwTotalLevels = in.Int("DwTotalLevels");
    stored.MeetingStatus = in.Int("MeetingStatus");
    stored.HasViewedTutorial = in.Bool("HasViewedTutorial");
    stored.TargetTOEICLevel = in.Int("TargetTOEICLevel");
    stored.MostRecentlyCompletedChallenge = in.String("MostRecentlyCompletedChallenge");
    in.ObjectArray("LevelProgress", [&](const JsonObjectReader& element) {
        noteUnknown(element, {"_key", "_value"});
        stored.LevelProgress.emplace_back(element.Int("_key"), element.Float("_value"));
    });
    stored.NumAssetBundlesOnline = in.Int("NumAssetBundlesOnline");
    stored.NumAudioFilesOnline = in.Int("NumAudioFilesOnline");
    stored.Username = in.String("Username");
    stored.Password = in.String("Password");

    for (const auto& name : in.UnknownMembers({"VocabData", "SkillData", "ChallengeRewardsViewed", "DwTotalLevels",
                                               "MeetingStatus", "HasViewedTutorial", "TargetTOEICLevel",
                                               "MostRecentlyCompletedChallenge", "LevelProgress",
                                               "NumAssetBundlesOnline", "NumAudioFilesOnline", "Username",
                                               "Password"})) {
        result.Warnings.push_back("unknown member ignored: " + Engine::JsonPathAppend(std::string(), name));
    }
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
