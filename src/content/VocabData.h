#pragma once
// One vocabulary item the learner has learned (kept in the user data).
//
// Texts may be absent (nullopt); an absent text equals only an absent text,
// so an absent AudioLocation and an empty one differ. The type is final:
// equality with a record of another type cannot arise.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/json/JsonReader.h"

namespace Vell::DataContainers {

struct VocabData final {
    std::optional<std::string> English;        // _english
    std::optional<std::string> Japanese;       // _japanese
    std::optional<std::string> AudioLocation;  // _audioLocation

    VocabData() = default;
    VocabData(std::optional<std::string> english, std::optional<std::string> japanese,
              std::optional<std::string> audioLocation)
        : English(std::move(english)), Japanese(std::move(japanese)), AudioLocation(std::move(audioLocation)) {}

    friend bool operator==(const VocabData&, const VocabData&) = default;
    // ((hash(English) * 397) ^ hash(Japanese)) * 397 ^ hash(AudioLocation), absent texts 0.
    std::int32_t GetHashCode() const;
};

// Absent texts are written as "".
Engine::Json ToJson(const VocabData& value);
void Read(const Engine::JsonObjectReader& in, VocabData& out);

}  // namespace Vell::DataContainers

template <>
struct std::hash<Vell::DataContainers::VocabData> {
    std::size_t operator()(const Vell::DataContainers::VocabData& v) const {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(v.GetHashCode()));
    }
};
