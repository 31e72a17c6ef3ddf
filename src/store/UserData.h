#pragma once
// The learner's persistent record, its stored form and the key-value pair
// records the stored form uses for the two tables.
//
// Texts that may be absent (std::nullopt) are MostRecentlyCompletedChallenge,
// Username and Password; the stored form writes absent texts as "".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/SkillData.h"
#include "content/VocabData.h"
#include "store/CredentialStore.h"
#include "store/Enumerations.h"
#include "store/OrderedTable.h"

namespace Vell::DataContainers {

struct UserDataSerializable;

struct UserData {
    std::vector<DataContainers::VocabData> VocabData;  // in order learned
    std::vector<DataContainers::SkillData> SkillData;
    OrderedTable<std::int32_t, std::vector<bool>> ChallengeRewardsViewed;  // per difficulty 0 and 1
    std::int32_t DwTotalLevels = 0;  // carried unchanged
    DataContainers::MeetingStatus MeetingStatus = DataContainers::MeetingStatus::Ask_your_boss_First;
    bool HasViewedTutorial = false;
    DataContainers::TargetTOEICLevel TargetTOEICLevel = DataContainers::TargetTOEICLevel::TOEIC_500;
    std::optional<std::string> MostRecentlyCompletedChallenge;
    OrderedTable<std::int32_t, float> LevelProgress;  // fraction of levels done, 0..1
    std::int32_t NumAssetBundlesOnline = 0;
    std::int32_t NumAudioFilesOnline = 0;
    std::optional<std::string> Username;
    std::optional<std::string> Password;  // in memory only; kept in the credential store

    // The empty record of a fresh state.
    UserData() = default;
    // From the stored record: the password is the stored one when it is not
    // empty, else the credential store's (when there is one).
    UserData(const UserDataSerializable& stored, const ICredentialStore* credentials);

    // The LevelProgress entry of the id, or 0 when there is none.
    float GetLevelProgress(std::int32_t challengeId) const;

    friend bool operator==(const UserData&, const UserData&) = default;
    // The multiply-by-397, exclusive-or fold over the fields in order; lists
    // and tables fold their elements, so equal records hash alike.
    std::int32_t GetHashCode() const;
};

template <class K, class V>
struct GenericKeyValuePair {
    K _key{};
    V _value{};

    GenericKeyValuePair() = default;
    GenericKeyValuePair(K key, V value) : _key(std::move(key)), _value(std::move(value)) {}
    const K& Key() const { return _key; }
    const V& Value() const { return _value; }
    friend bool operator==(const GenericKeyValuePair&, const GenericKeyValuePair&) = default;
};

using IntFloatKeyValuePair = GenericKeyValuePair<std::int32_t, float>;
using IntBoolArrayKeyValuePair = GenericKeyValuePair<std::int32_t, std::vector<bool>>;

// What the file "userData.json" holds, member for member in file order.
struct UserDataSerializable {
    std::vector<DataContainers::VocabData> VocabData;
    std::vector<DataContainers::SkillData> SkillData;
    std::vector<IntBoolArrayKeyValuePair> ChallengeRewardsViewed;
    std::int32_t DwTotalLevels = 0;
    std::int32_t MeetingStatus = 0;
    bool HasViewedTutorial = false;
    std::int32_t TargetTOEICLevel = 0;
    std::string MostRecentlyCompletedChallenge;
    std::vector<IntFloatKeyValuePair> LevelProgress;
    std::int32_t NumAssetBundlesOnline = 0;
    std::int32_t NumAudioFilesOnline = 0;
    std::string Username;
    std::string Password;  // always written as ""; read for compatibility

    UserDataSerializable() = default;
    // Copies every field, turns the tables into pair lists in table order and
    // leaves the password out (Password "").
    explicit UserDataSerializable(const UserData& userData);

    friend bool operator==(const UserDataSerializable&, const UserDataSerializable&) = default;
};

// The stored form as one JSON object, members in file order.
Engine::Json ToJson(const UserDataSerializable& stored);
// Compact JSON text, as the file holds it.
std::string ToJsonText(const UserDataSerializable& stored);

struct UserDataReadResult {
    UserDataSerializable Stored;
    // Things read but not kept as written: members the record does not define
    // (ignored) and keys that appear twice in a table (the later value wins).
    std::vector<std::string> Warnings;
    // Members whose number is out of range for them (a progress outside 0..1,
    // an integer past 32 bits, an unknown enumeration value): each is clamped
    // or defaulted, or its table entry left out, and the rest of the file is kept.
    std::vector<std::string> Errors;
};
// Parses the file's text. Missing members read as empty list, 0, false or "";
// members the record does not define are ignored (noted in Warnings).
// Throws Engine::JsonReadError for text that is not JSON (naming the line
// and column) or a member of the wrong type (naming its JSON path).
UserDataReadResult ParseUserData(std::string_view text);

}  // namespace Vell::DataContainers
