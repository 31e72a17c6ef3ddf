#pragma once
// One skill and the learner's progress in it (kept in the user data).
// The type is final: equality with a record of another type cannot arise.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/json/JsonReader.h"

namespace Vell::DataContainers {

struct SkillData final {
    std::optional<std::string> HeaderText;  // _headerText: the skill's name
    std::int32_t ProgressValue = 0;         // _progressValue

    SkillData() = default;
    SkillData(std::optional<std::string> headerText, std::int32_t progressValue)
        : HeaderText(std::move(headerText)), ProgressValue(progressValue) {}

    friend bool operator==(const SkillData&, const SkillData&) = default;
    // ProgressValue when HeaderText is absent, else hash(HeaderText) * 397 ^ ProgressValue.
    std::int32_t GetHashCode() const;
};

Engine::Json ToJson(const SkillData& value);
void Read(const Engine::JsonObjectReader& in, SkillData& out);

}  // namespace Vell::DataContainers

template <>
struct std::hash<Vell::DataContainers::SkillData> {
    std::size_t operator()(const Vell::DataContainers::SkillData& v) const {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(v.GetHashCode()));
    }
};
