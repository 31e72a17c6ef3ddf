/*
 * Converts parsed JSON values to C++ types and throws a JsonReadError at the first type or range
 * mismatch. An accessor looks its member up with Find, then hands the value and its extended path
 * to the matching JsonAs function, so members and array elements obey the same checks. Readers
 * hold a pointer into the caller's JSON, which must stay alive and unmodified while they are used.
 * FloatToJson and DumpCompact serve the writing side.
 */
#include "engine/json/JsonReader.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Vell::Engine {

const char* JsonTypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "object";
        case Json::value_t::array: return "array";
        case Json::value_t::string: return "string";
        case Json::value_t::boolean: return "boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "number";
        default: return "value";
    }
}

// Names are escaped as JSON Pointer requires, so a slash inside a name can't pass for a separator:
// "a/b" appended to "/x" gives "/x/a~1b". A single pass keeps the inserted tildes from being
// escaped again.
std::string JsonPathAppend(const std::string& path, std::string_view member) {
    std::string result = path;
    result += '/';
    for (char c : member) {
        if (c == '~') result += "~0";
        else if (c == '/') result += "~1";
        else result += c;
    }
    return result;
}

std::string JsonPathAppend(const std::string& path, std::size_t index) {
    return path + "/" + std::to_string(index);
}

namespace {

// The document root has the empty path, which is shown as "/" so that the message still starts
// with a location.
[[noreturn]] void Throw(const std::string& path, const char* expected, const Json& found) {
    throw JsonReadError((path.empty() ? std::string("/") : path) + ": expected " + expected + ", found " +
                        JsonTypeName(found));
}

// Accepts 12 and 12.0 but not 12.5, infinity or NaN, and leaves out untouched when it returns
// false. Integers beyond 2^53 may be rounded in out, so JsonAsInt uses it for the range test and
// converts through JsonAsInt64.
bool IntegralNumber(const Json& value, double& out) {
    if (value.is_number_integer() || value.is_number_unsigned()) {
        out = value.get<double>();
        return true;
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        if (std::isfinite(d) && std::trunc(d) == d) {
            out = d;
            return true;
        }
    }
    return false;
}

}  // namespace

std::string JsonAsString(const Json& value, const std::string& path) {
    if (!value.is_string()) Throw(path, "a string", value);
    return value.get<std::string>();
}

std::int64_t JsonAsInt64(const Json& value, const std::string& path) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
        Throw(path, "a 64-bit integer", value);
    }
    double d = 0;
    // The bounds stay inside the int64 limit of about 9.223e18, since casting a double outside
    // that range is undefined. 1e18 converts, while 9.21e18 is refused.
    if (IntegralNumber(value, d) && d >= -9.2e18 && d <= 9.2e18) return static_cast<std::int64_t>(d);
    Throw(path, "an integer", value);
}

std::int32_t JsonAsInt(const Json& value, const std::string& path) {
    double d = 0;
    if (!IntegralNumber(value, d)) Throw(path, "an integer", value);
    // The comparison is exact because a double holds any 32-bit value: 2147483647 passes,
    // 2147483648 throws.
    if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
        Throw(path, "a 32-bit integer", value);
    return static_cast<std::int32_t>(JsonAsInt64(value, path));
}

float JsonAsFloat(const Json& value, const std::string& path) {
    if (!value.is_number()) Throw(path, "a number", value);
    const double d = value.get<double>();
    // Negated so that NaN, for which <= is false, is refused along with 1e39 and infinity.
    if (!(std::abs(d) <= std::numeric_limits<float>::max())) Throw(path, "a number within a float's range", value);
    return static_cast<float>(d);
}

bool JsonAsBool(const Json& value, const std::string& path) {
    if (!value.is_boolean()) Throw(path, "a boolean", value);
    return value.get<bool>();
}

JsonObjectReader::JsonObjectReader(const Json& value, std::string path) : _value(&value), _path(std::move(path)) {
    // Uses _path because the path parameter has already been moved from.
    if (!value.is_object()) Throw(_path, "an object", value);
}

// The pointer refers into the wrapped object. A member that is present with the value null is
// found, so the typed accessors throw for it and don't use the fallback.
const Json* JsonObjectReader::Find(std::string_view key) const {
    auto it = _value->find(key);
    return it == _value->end() ? nullptr : &*it;
}

bool JsonObjectReader::Has(std::string_view key) const { return Find(key) != nullptr; }

void JsonObjectReader::Fail(std::string_view key, const char* expected, const Json& found) const {
    Throw(JsonPathAppend(_path, key), expected, found);
}

std::string JsonObjectReader::String(std::string_view key, std::string fallback) const {
    const Json* member = Find(key);
    return member ? JsonAsString(*member, JsonPathAppend(_path, key)) : std::move(fallback);
}

std::optional<std::string> JsonObjectReader::OptionalString(std::string_view key) const {
    const Json* member = Find(key);
    if (!member) return std::nullopt;
    return JsonAsString(*member, JsonPathAppend(_path, key));
}

std::int32_t JsonObjectReader::Int(std::string_view key, std::int32_t fallback) const {
    const Json* member = Find(key);
    return member ? JsonAsInt(*member, JsonPathAppend(_path, key)) : fallback;
}

std::int64_t JsonObjectReader::Int64(std::string_view key, std::int64_t fallback) const {
    const Json* member = Find(key);
    return member ? JsonAsInt64(*member, JsonPathAppend(_path, key)) : fallback;
}

float JsonObjectReader::Float(std::string_view key, float fallback) const {
    const Json* member = Find(key);
    return member ? JsonAsFloat(*member, JsonPathAppend(_path, key)) : fallback;
}

bool JsonObjectReader::Bool(std::string_view key, bool fallback) const {
    const Json* member = Find(key);
    return member ? JsonAsBool(*member, JsonPathAppend(_path, key)) : fallback;
}

JsonObjectReader JsonObjectReader::Object(std::string_view key) const {
    // Static because the returned reader keeps a pointer to it; a local object would be gone by
    // the time the caller reads.
    static const Json empty = Json::object();
    const Json* member = Find(key);
    return JsonObjectReader(member ? *member : empty, JsonPathAppend(_path, key));
}

void JsonObjectReader::Array(std::string_view key,
                             const std::function<void(const Json&, const std::string&)>& each) const {
    const Json* member = Find(key);
    if (!member) return;
    std::string path = JsonPathAppend(_path, key);
    if (!member->is_array()) Throw(path, "an array", *member);
    // Elements are visited in order, and an exception from each ends the walk. Element 3 of
    // "/VocabData" is passed as "/VocabData/3".
    for (std::size_t i = 0; i < member->size(); ++i) each((*member)[i], JsonPathAppend(path, i));
}

void JsonObjectReader::ObjectArray(std::string_view key,
                                   const std::function<void(const JsonObjectReader&)>& each) const {
    Array(key, [&](const Json& element, const std::string& path) { each(JsonObjectReader(element, path)); });
}

std::vector<std::string> JsonObjectReader::StringArray(std::string_view key) const {
    std::vector<std::string> result;
    Array(key, [&](const Json& element, const std::string& path) { result.push_back(JsonAsString(element, path)); });
    return result;
}

std::vector<bool> JsonObjectReader::BoolArray(std::string_view key) const {
    std::vector<bool> result;
    Array(key, [&](const Json& element, const std::string& path) { result.push_back(JsonAsBool(element, path)); });
    return result;
}

std::vector<std::string> JsonObjectReader::UnknownMembers(std::initializer_list<std::string_view> known) const {
    std::vector<std::string> unknown;
    for (auto it = _value->begin(); it != _value->end(); ++it) {
        bool found = false;
        for (std::string_view name : known) found = found || it.key() == name;
        if (!found) unknown.push_back(it.key());
    }
    return unknown;
}

Json FloatToJson(float value) {
    if (!std::isfinite(value)) return Json(static_cast<double>(value));
    char buffer[64];
    // Formatting the float itself gives its shortest digits, and parsing those as a double gives a
    // value that prints the same way: 0.1f becomes "0.1", then 0.1, where direct widening would
    // print 0.10000000149011612. to_chars writes no terminator, so the parse relies on end.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return Json(static_cast<double>(value));
    double shortest = 0;
    std::from_chars(buffer, end, shortest);
    return Json(shortest);
}

std::string DumpCompact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace Vell::Engine
