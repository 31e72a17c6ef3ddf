#pragma once
// Checked reading of JSON records.
//
// JsonObjectReader wraps one JSON object together with its location (a JSON
// pointer such as "/VocabData/3"). Its accessors return the member's value,
// a default when the member is missing, and throw JsonReadError naming the
// member's location and the expected type when the member is present with
// another type. Integer members accept integral numbers only (12 and 12.0,
// not 12.5) that fit in 32 bits.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"

namespace Vell::Engine {

class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "number", "string", ... for messages.
const char* JsonTypeName(const Json& value);

// Appends a member name or an array index to a JSON pointer.
std::string JsonPathAppend(const std::string& path, std::string_view member);
std::string JsonPathAppend(const std::string& path, std::size_t index);

class JsonObjectReader {
public:
    // Throws JsonReadError when value is not an object.
    JsonObjectReader(const Json& value, std::string path);

    const std::string& Path() const { return _path; }
    const Json& Value() const { return *_value; }
    bool Has(std::string_view key) const;
    // The member, or null when missing.
    const Json* Find(std::string_view key) const;

    std::string String(std::string_view key, std::string fallback = "") const;
    std::optional<std::string> OptionalString(std::string_view key) const;
    std::int32_t Int(std::string_view key, std::int32_t fallback = 0) const;
    std::int64_t Int64(std::string_view key, std::int64_t fallback = 0) const;
    float Float(std::string_view key, float fallback = 0) const;
    bool Bool(std::string_view key, bool fallback = false) const;
    // A missing member reads as an empty object.
    JsonObjectReader Object(std::string_view key) const;

    // Calls each(element, elementPath) for every element of an array member;
    // a missing member is an empty array.
    void Array(std::string_view key, const std::function<void(const Json&, const std::string&)>& each) const;
    // Convenience for arrays of objects.
    void ObjectArray(std::string_view key, const std::function<void(const JsonObjectReader&)>& each) const;
    std::vector<std::string> StringArray(std::string_view key) const;
    std::vector<bool> BoolArray(std::string_view key) const;

    // Members whose names are not in known, in file order.
    std::vector<std::string> UnknownMembers(std::initializer_list<std::string_view> known) const;

private:
    [[noreturn]] void Fail(std::string_view key, const char* expected, const Json& found) const;

    const Json* _value;
    std::string _path;
};

// Element readers for arrays, with the same rules as the member accessors.
std::string JsonAsString(const Json& value, const std::string& path);
std::int32_t JsonAsInt(const Json& value, const std::string& path);
std::int64_t JsonAsInt64(const Json& value, const std::string& path);
float JsonAsFloat(const Json& value, const std::string& path);
bool JsonAsBool(const Json& value, const std::string& path);

// A 32-bit float as a JSON number that prints with the shortest digits that
// read back as the same float (0.33333334, not 0.3333333432674408), so that
// floats survive a read and write unchanged.
Json FloatToJson(float value);

// Compact text (no spaces, members in order); invalid UTF-8 is replaced
// rather than failing the write.
std::string DumpCompact(const Json& value);

}  // namespace Vell::Engine
