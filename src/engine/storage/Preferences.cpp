/*
 * Keeps preferences in memory as one JSON object, filled from the file at construction and written
 * back by Save. Getters look a key up through Find and fall back to the caller's default; setters
 * check their input and pass it to Store, which marks the store dirty. A file that can't be used
 * goes to KeepDamaged, which moves it aside or, failing that, blocks saving for the life of the
 * object. _values has to stay a JSON object, because inserting and erasing by key throw on other
 * JSON types.
 */
#include "engine/storage/Preferences.h"

#include "engine/json/JsonReader.h"
#include "engine/log/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/StoredFile.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace Vell::Engine {
namespace {

// dump() throws type_error on a string that is not valid UTF-8, so a trial dump serves as the
// check and its output is thrown away.
bool IsValidUtf8(std::string_view text) {
    try {
        (void)Json(std::string(text)).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

// The shortest decimal that reads back as the same float, so the file shows
// 0.1 rather than 0.10000000149011612.
double ReadableDouble(float value) {
    char buffer[32];
    // to_chars gets the float itself, not a double: 0.1f becomes "0.1", and strtod turns that into
    // the double nearest 0.1.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) return value;
    *end = '\0';
    return std::strtod(buffer, nullptr);
}

}  // namespace

Preferences::Preferences(std::filesystem::path file) : _file(std::move(file)) { Load(); }

void Preferences::Load() {
    std::error_code error;
    // symlink_status does not follow links, so a link without a target counts as present and is
    // kept aside below instead of passing for a missing file.
    auto status = std::filesystem::symlink_status(_file, error);
    if (error || status.type() == std::filesystem::file_type::not_found) return;
    if (!std::filesystem::is_regular_file(_file, error)) {
        KeepDamaged("it is not a regular file");
        return;
    }
    auto read = ReadWholeFile(_file);
    if (!read.text) {
        KeepDamaged("it can't be read: " + read.error);
        return;
    }
    Json parsed;
    try {
        parsed = ParseJsonText(*read.text);
    } catch (const JsonReadError& error) {
        KeepDamaged(std::string("it is ") + error.what());
        return;
    }
    // Valid JSON such as [1] or 5 has no keys, and Store's operator[] would throw on it later.
    if (!parsed.is_object()) {
        KeepDamaged(std::string("it is not a JSON object (/ is ") + JsonTypeName(parsed) + ")");
        return;
    }
    // On the earlier returns _values keeps its initial empty object, so a failed load leaves no
    // partial data.
    _values = std::move(parsed);
}

void Preferences::KeepDamaged(const std::string& reason) {
    auto kept = KeepDamagedFile(_file);
    if (kept.keptAs) {
        _damagedCopy = *kept.keptAs;
        Log::Error("Preferences file " + _file.string() + " is damaged (" + reason + "); kept it as " +
                   _damagedCopy.string() + " and started with empty preferences");
        return;
    }
    // Nothing clears this flag again: getters and setters go on working in memory while Save
    // returns false.
    _saveBlocked = true;
    Log::Error("Preferences file " + _file.string() + " is damaged (" + reason + ") and couldn't be kept aside (" +
               kept.error + "); started with empty preferences and will not overwrite it");
}

// The pointer leads into _values, so use it before the next change to the store.
const Json* Preferences::Find(std::string_view key) const {
    auto found = _values.find(std::string(key));
    return found == _values.end() ? nullptr : &*found;
}

bool Preferences::Store(std::string_view key, Json value) {
    if (!IsValidUtf8(key)) {
        Log::Error("Preference key is not valid UTF-8; value not stored");
        return false;
    }
    _values[std::string(key)] = std::move(value);
    _dirty = true;
    return true;
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    const Json* value = Find(key);
    if (!value) return defaultValue;
    // is_number_integer is true for unsigned numbers too, so those are handled first and compared
    // as unsigned. 3000000000 in the file is above 2147483647 and gives the default, not a wrapped
    // int.
    if (value->is_number_unsigned()) {
        auto number = value->get<uint64_t>();
        return number <= static_cast<uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(number)
                                                                                 : defaultValue;
    }
    if (value->is_number_integer()) {
        auto number = value->get<int64_t>();
        return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()
                   ? static_cast<int>(number)
                   : defaultValue;
    }
    return defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    const Json* value = Find(key);
    // A plain 3 in the file parses as an integer and gives the default; SetFloat with 3 is written
    // as 3.0 and so comes back as a float.
    if (!value || !value->is_number_float()) return defaultValue;
    double number = value->get<double>();
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) return defaultValue;
    return static_cast<float>(number);
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    const Json* value = Find(key);
    if (!value || !value->is_string()) return std::string(defaultValue);
    return value->get<std::string>();
}

bool Preferences::SetInt(std::string_view key, int value) { return Store(key, Json(value)); }

bool Preferences::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log::Error("Preference " + std::string(key) + ": " + std::to_string(value) +
                   " is not a finite number; not stored");
        return false;
    }
    return Store(key, Json(ReadableDouble(value)));
}

bool Preferences::SetString(std::string_view key, std::string_view value) {
    if (!IsValidUtf8(value)) {
        Log::Error("Preference " + std::string(key) + ": text is not valid UTF-8; not stored");
        return false;
    }
    return Store(key, Json(std::string(value)));
}

// True for a value of any type, even one that makes all the getters return their default.
bool Preferences::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void Preferences::DeleteKey(std::string_view key) {
    // erase returns the number of members removed, so deleting an absent key does not mark the
    // store dirty.
    if (_values.erase(std::string(key)) > 0) _dirty = true;
}

void Preferences::DeleteAll() {
    if (!_values.empty()) _dirty = true;
    _values = Json::object();
}

bool Preferences::Save() {
    if (_saveBlocked) {
        Log::Error("Preferences not saved: the damaged file " + _file.string() +
                   " couldn't be kept aside and is not overwritten");
        return false;
    }
    // Indents by two spaces and writes text beyond ASCII as it is, not as escapes. The replace
    // handler makes dump put U+FFFD for malformed bytes where it would otherwise throw.
    std::string text = _values.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    auto result = AtomicFile::Write(_file, text);
    if (!result) {
        Log::Error("Couldn't save preferences: " + result.error);
        return false;
    }
    // Cleared only after the write succeeded, so a failed Save leaves the changes marked as
    // unsaved and can be repeated.
    _dirty = false;
    return true;
}

}  // namespace Vell::Engine
