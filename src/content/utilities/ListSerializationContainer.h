#pragma once
// Lets a list be stored as JSON: the object {"Data": [element, ...]}, the
// shape of the challenge catalogue and the content listings.
//
// Elements are written with ToJson(const T&) and read with
// Read(const Engine::JsonObjectReader&, T&) (found by argument-dependent
// lookup), or with a reader given to FromJson.
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/json/JsonReader.h"

namespace Vell::ChallengeUtility {

namespace Detail {
// Outside the class, so that the element type's ToJson is found by
// argument-dependent lookup instead of the container's own member.
template <class T>
Engine::Json ElementToJson(const T& value) {
    return ToJson(value);
}
}  // namespace Detail

template <class T>
class ListSerializationContainer {
public:
    std::vector<T> Data;

    ListSerializationContainer() = default;
    explicit ListSerializationContainer(std::vector<T> data) : Data(std::move(data)) {}

    Engine::Json ToJson() const {
        Engine::Json array = Engine::Json::array();
        for (const auto& element : Data) array.push_back(Detail::ElementToJson(element));
        Engine::Json out = Engine::Json::object();
        out["Data"] = std::move(array);
        return out;
    }
    std::string ToJsonText() const { return Engine::DumpCompact(ToJson()); }

    using ElementReader = std::function<T(const Engine::JsonObjectReader&)>;

    // Reads {"Data": [...]}; a missing "Data" is an empty list and other
    // members are ignored. Throws Engine::JsonReadError naming the location
    // of a malformed element.
    static ListSerializationContainer FromJson(const Engine::Json& json, const ElementReader& reader = {}) {
        ListSerializationContainer container;
        Engine::JsonObjectReader in(json, "");
        in.ObjectArray("Data", [&](const Engine::JsonObjectReader& element) {
            if (reader) {
                container.Data.push_back(reader(element));
            } else if constexpr (requires(T& value) { Read(element, value); }) {
                T value{};
                Read(element, value);
                container.Data.push_back(std::move(value));
            } else {
                throw std::logic_error("ListSerializationContainer: no element reader for this type");
            }
        });
        return container;
    }
    // As FromJson, from text; text that is not JSON is a JsonReadError.
    static ListSerializationContainer FromJsonText(std::string_view text, const ElementReader& reader = {}) {
        Engine::Json json = Engine::Json::parse(text, nullptr, false);
        if (json.is_discarded()) throw Engine::JsonReadError("/: not valid JSON");
        return FromJson(json, reader);
    }
};

// Serialises the container itself (so containers nest and deep-copy).
template <class T>
Engine::Json ToJson(const ListSerializationContainer<T>& container) {
    return container.ToJson();
}
template <class T>
void Read(const Engine::JsonObjectReader& in, ListSerializationContainer<T>& out) {
    out = ListSerializationContainer<T>::FromJson(in.Value());
}

}  // namespace Vell::ChallengeUtility
