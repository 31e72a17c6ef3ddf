/*
 * Hashes a skill record and converts it to and from JSON.
 */
#include "content/SkillData.h"

#include "content/ContentHash.h"

namespace Vell::DataContainers {

std::int32_t SkillData::GetHashCode() const {
    // Same result as folding a text hash of 0, since 0 * 397 ^ 7 is 7.
    if (!HeaderText) return ProgressValue;
    return HashFold(HashText(*HeaderText), ProgressValue);
}

Engine::Json ToJson(const SkillData& value) {
    Engine::Json out = Engine::Json::object();
    // An absent header becomes "", and Read then yields a present, empty one.
    out["_headerText"] = value.HeaderText.value_or("");
    out["_progressValue"] = value.ProgressValue;
    return out;
}

void Read(const Engine::JsonObjectReader& in, SkillData& out) {
    out.HeaderText = in.String("_headerText");
    out.ProgressValue = in.Int("_progressValue");
}

}  // namespace Vell::DataContainers
