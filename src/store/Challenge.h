#pragma once
// One playable challenge of the catalogue: an immutable value.
#include <cstdint>
#include <string>

#include "engine/json/JsonReader.h"

namespace Vell::DataContainers {

class Challenge {
public:
    Challenge() = default;
    Challenge(std::int32_t id, std::string challengeName, std::string episodeName, std::string sceneName,
              std::int32_t difficultyLevels);

    std::int32_t Id() const { return _id; }
    const std::string& ChallengeName() const { return _challengeName; }
    const std::string& EpisodeName() const { return _episodeName; }
    const std::string& SceneName() const { return _sceneName; }
    std::int32_t DifficultyLevels() const { return _difficultyLevels; }

    friend bool operator==(const Challenge&, const Challenge&) = default;
    // h = Id; then h * 397 ^ each of ChallengeName, EpisodeName, SceneName, DifficultyLevels.
    std::int32_t GetHashCode() const;
    // "Challenge { Id = 1, ChallengeName = ..., ... }", for log lines.
    std::string ToString() const;

private:
    std::int32_t _id = 0;
    std::string _challengeName;
    std::string _episodeName;
    std::string _sceneName;
    std::int32_t _difficultyLevels = 1;
};

// Stored form: {"_id", "_challengeName", "_episodeName", "_sceneName", "_difficultyLevels"}.
Engine::Json ToJson(const Challenge& challenge);
// Missing members read as 0 or ""; a wrong type throws JsonReadError.
Challenge ReadChallenge(const Engine::JsonObjectReader& in);

}  // namespace Vell::DataContainers

template <>
struct std::hash<Vell::DataContainers::Challenge> {
    std::size_t operator()(const Vell::DataContainers::Challenge& c) const {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(c.GetHashCode()));
    }
};
