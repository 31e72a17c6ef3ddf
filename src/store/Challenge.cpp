/*
 * Gives a challenge its hash, its log text and its stored JSON form, and reads that form back;
 * ToJson and ReadChallenge must use the same member names, or a stored challenge loses values when
 * it is read.
 */
#include "store/Challenge.h"

#include <utility>

#include "content/ContentHash.h"

namespace Vell::DataContainers {

Challenge::Challenge(std::int32_t id, std::string challengeName, std::string episodeName, std::string sceneName,
                     std::int32_t difficultyLevels)
    : _id(id),
      _challengeName(std::move(challengeName)),
      _episodeName(std::move(episodeName)),
      _sceneName(std::move(sceneName)),
      _difficultyLevels(difficultyLevels) {}

// Folds the same fields that operator== compares, so equal challenges hash alike. The result
// depends on the fold order.
std::int32_t Challenge::GetHashCode() const {
    std::int32_t h = _id;
    h = HashFold(h, HashText(_challengeName));
    h = HashFold(h, HashText(_episodeName));
    h = HashFold(h, HashText(_sceneName));
    h = HashFold(h, _difficultyLevels);
    return h;
}

std::string Challenge::ToString() const {
    return "Challenge { Id = " + std::to_string(_id) + ", ChallengeName = " + _challengeName +
           ", EpisodeName = " + _episodeName + ", SceneName = " + _sceneName +
           ", DifficultyLevels = " + std::to_string(_difficultyLevels) + " }";
}

Engine::Json ToJson(const Challenge& challenge) {
    Engine::Json out = Engine::Json::object();
    out["_id"] = challenge.Id();
    out["_challengeName"] = challenge.ChallengeName();
    out["_episodeName"] = challenge.EpisodeName();
    out["_sceneName"] = challenge.SceneName();
    out["_difficultyLevels"] = challenge.DifficultyLevels();
    return out;
}

Challenge ReadChallenge(const Engine::JsonObjectReader& in) {
    // A missing "_difficultyLevels" reads as 0 here, not as the 1 that a default-constructed
    // Challenge holds.
    return Challenge(in.Int("_id"), in.String("_challengeName"), in.String("_episodeName"), in.String("_sceneName"),
                     in.Int("_difficultyLevels"));
}

}  // namespace Vell::DataContainers
