#pragma once
// The key-value preferences store: integers (32-bit), floats and texts under
// text keys, kept as one JSON object in a file (normally "preferences.json"
// in the persistent data folder). Changes stay in memory until Save, which
// writes the whole file atomically. Main thread only.
//
// A file that can't be read or parsed is logged (with the line and column of
// a syntax error) and moved aside by the storage rule ("<name>.damaged-N",
// the first free N; StoredFile.h) before the store starts empty, so the next
// Save never destroys it; if it can't be moved aside, Save refuses to
// overwrite it. Members of a type the store doesn't handle
// are kept and written back unchanged.
#include "engine/json/Json.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace Vell::Engine {

class Preferences {
public:
    static constexpr const char* DefaultFileName = "preferences.json";
    // Loads the file if it exists; a missing file is an empty store.
    explicit Preferences(std::filesystem::path file);

    // Each getter returns defaultValue when the key is absent or holds a
    // value of another type (an integer is not a float, and the reverse).
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // A setter replaces whatever the key held. A key or text that is not
    // valid UTF-8, or a float that is not finite, is refused with a logged
    // error and the old value stays; the setter then returns false.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the file atomically. On failure logs the error, keeps the
    // changes in memory and returns false.
    bool Save();

    bool HasUnsavedChanges() const { return _dirty; }
    const std::filesystem::path& FilePath() const { return _file; }
    // Where a damaged file was moved on load (empty when none was).
    const std::filesystem::path& DamagedCopyPath() const { return _damagedCopy; }

private:
    void Load();
    void KeepDamaged(const std::string& reason);
    const Json* Find(std::string_view key) const;
    bool Store(std::string_view key, Json value);

    std::filesystem::path _file;
    std::filesystem::path _damagedCopy;
    Json _values = Json::object();
    bool _dirty = false;
    // Set when a damaged file couldn't be moved aside: Save must not replace it.
    bool _saveBlocked = false;
};

}  // namespace Vell::Engine
