#pragma once
// Reading and writing the user data file "userData.json".
//
// Loading never loses the learner's progress: a file that exists but cannot
// be read (not JSON, a member of the wrong type; logged with the file and the
// JSON position or path) is renamed aside by the storage rule
// (Engine::KeepDamagedFile: "userData.json.damaged-N", the first free N), and
// the built-in default is used as for a missing file. When even that rename
// fails, the file is protected: SaveUserDataFile refuses to overwrite it for
// the rest of the run.
//
// Saving is atomic (temporary file, flush, sync, rename), stores the password
// in the credential store (an empty password removes it) and writes the file's
// "Password" member as "".
#include <filesystem>
#include <optional>
#include <string>

#include "store/CredentialStore.h"
#include "store/UserData.h"

namespace Vell::Store {

inline constexpr const char* UserDataFileName = "userData.json";
inline constexpr const char* DefaultUserDataResource = "JsonFiles/userData";

// The data folder joined with "userData.json".
std::filesystem::path UserDataPath(const std::filesystem::path& dataFolder);

enum class UserDataSource { File, BuiltInDefault, Empty };

struct UserDataLoadResult {
    DataContainers::UserData UserData;
    UserDataSource Source = UserDataSource::Empty;
    // Where a damaged file was kept, when there was one.
    std::optional<std::filesystem::path> KeptDamagedFile;
};

// The file when it exists and reads cleanly, else the built-in default
// resource, else an empty record (each fallback logged).
UserDataLoadResult LoadUserDataFile(const std::filesystem::path& dataFolder,
                                    const DataContainers::ICredentialStore* credentials);

// Parses the stored text and builds the record; throws Engine::JsonReadError.
// Warnings (unknown members, duplicate keys) are logged with sourceName.
DataContainers::UserData ReadUserDataText(std::string_view text, const std::string& sourceName,
                                          const DataContainers::ICredentialStore* credentials);

// Writes the file now: StorePassword, then WriteUserDataText. Returns false
// (and logs "User data not saved: ...") when it could not.
bool SaveUserDataFile(const std::filesystem::path& file, const DataContainers::UserData& userData,
                      DataContainers::ICredentialStore* credentials);

// The steps of a save, for saving off the main thread:
// Main thread only: the password into the credential store (an empty one
// removes it; without a store a non-empty password is only warned about).
void StorePassword(const DataContainers::UserData& userData, DataContainers::ICredentialStore* credentials);
// Any thread: the file's text (its "Password" member "").
std::string UserDataFileText(const DataContainers::UserData& userData);
// Any thread: replaces the file atomically, unless it is a damaged file that
// could not be kept aside. Logs nothing; returns the error, or nullopt.
std::optional<std::string> WriteUserDataText(const std::filesystem::path& file, std::string_view text);

}  // namespace Vell::Store
