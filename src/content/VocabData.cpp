/*
 * Hashes a vocabulary item and converts it to and from JSON.
 */
#include "content/VocabData.h"

#include "content/ContentHash.h"

namespace Vell::DataContainers {

std::int32_t VocabData::GetHashCode() const {
    std::int32_t h = Times397(HashText(English));
    // Multiplying between the texts makes their order count, so swapping English and Japanese
    // normally gives another hash.
    h = Times397(h ^ HashText(Japanese));
    return h ^ HashText(AudioLocation);
}

Engine::Json ToJson(const VocabData& value) {
    Engine::Json out = Engine::Json::object();
    out["_english"] = value.English.value_or("");
    out["_japanese"] = value.Japanese.value_or("");
    out["_audioLocation"] = value.AudioLocation.value_or("");
    return out;
}

void Read(const Engine::JsonObjectReader& in, VocabData& out) {
    // Read always leaves the texts present, so an absent one returns as "" after a round trip.
    out.English = in.String("_english");
    out.Japanese = in.String("_japanese");
    out.AudioLocation = in.String("_audioLocation");
}

}  // namespace Vell::DataContainers
