#pragma once
// Deep copies through the JSON form: the object is written as JSON and read
// back as a new object, so only its stored fields survive.
//
// JsonCopy<T> says how a type is written and read. By default it uses two
// functions found by argument-dependent lookup, Engine::Json ToJson(const T&)
// and void Read(const Engine::JsonObjectReader&, T&) (the content records
// have both); a type with another reader specialises JsonCopy.
//
//   auto copy = ObjectExtensions::DeepCopy(line);
//   auto snapshot = ObjectExtensions::DeepCopy(userData,
//       [](const UserData& u) { return UserDataSerializable(u); },
//       [](const UserDataSerializable& s) { return UserData(s, nullptr); });
#include <string>
#include <utility>

#include "engine/json/JsonReader.h"

namespace Vell::ChallengeUtility {

template <class T>
struct JsonCopy {
    static Engine::Json Write(const T& value) { return ToJson(value); }
    static T ReadBack(const Engine::Json& json) {
        T copy{};
        Read(Engine::JsonObjectReader(json, ""), copy);
        return copy;
    }
};

class ObjectExtensions {
public:
    // The copy goes through the JSON text, as a file would. Throws
    // Engine::JsonReadError when the type's reader refuses its own writer's
    // output (a fault in the type, never in the data).
    template <class T>
    static T DeepCopy(const T& obj) {
        const std::string text = Engine::DumpCompact(JsonCopy<T>::Write(obj));
        return JsonCopy<T>::ReadBack(Engine::Json::parse(text));
    }

    // transformationIn makes the stored form, which is copied as above;
    // transformationOut turns the copy back into T.
    template <class T, class In, class Out>
    static T DeepCopy(const T& obj, In transformationIn, Out transformationOut) {
        auto stored = transformationIn(obj);
        return transformationOut(DeepCopy(stored));
    }
};

}  // namespace Vell::ChallengeUtility
