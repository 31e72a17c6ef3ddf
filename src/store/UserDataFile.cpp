/*
 * Loads the learner's record and saves it back, keeping a file that could not be read out of the
 * way of later saves. Loading falls from the file to the built-in resource to an empty record, and
 * the result says which one was used. An unreadable file is moved aside, or else its path joins a
 * process-wide set that the write functions consult. SaveUserDataFile runs the credential, text
 * and write steps in turn; they can also be called separately.
 */
#include "store/UserDataFile.h"

#include <mutex>
#include <set>
#include <system_error>

#include "engine/json/JsonReader.h"
#include "engine/log/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/Resources.h"
#include "engine/storage/StoredFile.h"

namespace Vell::Store {

using DataContainers::ICredentialStore;
using DataContainers::UserData;
using Engine::Log;

namespace {

// Guards the set below, since a write on another thread may look up a path while a load adds one.
// Entries are never removed, so protection lasts until the process ends.
std::mutex protectedMutex;
// Hands out a bare reference, so callers must hold protectedMutex for as long as they use it.
std::set<std::filesystem::path>& ProtectedFiles() {
    static std::set<std::filesystem::path> files;
    return files;
}

bool IsProtected(const std::filesystem::path& file) {
    std::lock_guard lock(protectedMutex);
    // Lookup and insertion must normalise alike, or a differently spelled path slips past. With
    // /app as working directory, "data/./userData.json" becomes "/app/data/userData.json".
    return ProtectedFiles().contains(std::filesystem::absolute(file).lexically_normal());
}

void Protect(const std::filesystem::path& file) {
    std::lock_guard lock(protectedMutex);
    ProtectedFiles().insert(std::filesystem::absolute(file).lexically_normal());
}

UserData DefaultUserData(const ICredentialStore* credentials, UserDataSource& source) {
    auto text = Engine::Resources::ReadText(DefaultUserDataResource);
    if (!text) {
        Log::Error(std::string("Built-in user data resource ") + DefaultUserDataResource +
                   " not found; starting with empty user data");
        source = UserDataSource::Empty;
        // The credentials are passed even for an empty record, so a password in the credential
        // store still reaches it.
        return UserData(DataContainers::UserDataSerializable(), credentials);
    }
    try {
        UserData userData = ReadUserDataText(*text, DefaultUserDataResource, credentials);
        source = UserDataSource::BuiltInDefault;
        return userData;
    } catch (const Engine::JsonReadError& error) {
        Log::Error(std::string("Built-in user data resource ") + DefaultUserDataResource +
                   " could not be read: " + error.what() + "; starting with empty user data");
        source = UserDataSource::Empty;
        return UserData(DataContainers::UserDataSerializable(), credentials);
    }
}

}  // namespace

std::filesystem::path UserDataPath(const std::filesystem::path& dataFolder) { return dataFolder / UserDataFileName; }

// Only an exception from ParseUserData makes the read fail. Values that were clamped or dropped
// are logged, and the record still counts as read.
UserData ReadUserDataText(std::string_view text, const std::string& sourceName, const ICredentialStore* credentials) {
    auto result = DataContainers::ParseUserData(text);
    for (const auto& warning : result.Warnings) Log::Warning("User data " + sourceName + ": " + warning);
    for (const auto& error : result.Errors) Log::Error("User data " + sourceName + ": " + error);
    return UserData(result.Stored, credentials);
}

UserDataLoadResult LoadUserDataFile(const std::filesystem::path& dataFolder, const ICredentialStore* credentials) {
    UserDataLoadResult result;
    const std::filesystem::path file = UserDataPath(dataFolder);
    std::error_code code;
    if (!std::filesystem::exists(file, code)) {
        result.UserData = DefaultUserData(credentials, result.Source);
        return result;
    }

    auto read = Engine::ReadWholeFile(file);
    // Holds the read error at first; if text arrived but did not parse, the parser's message
    // replaces it for the log below.
    std::string problem = read.error;
    if (read.text) {
        try {
            result.UserData = ReadUserDataText(*read.text, file.string(), credentials);
            result.Source = UserDataSource::File;
            return result;
        } catch (const std::exception& error) {  // JsonReadError, or anything else the reader ran into
            problem = error.what();
        }
    }

    // This has to come before the defaults are returned, because the next save writes to this same
    // path.
    auto kept = Engine::KeepDamagedFile(file);
    if (kept.keptAs) {
        Log::Error("User data file " + file.string() + " could not be read (" + problem + "); kept it as " +
                   kept.keptAs->string() + " and started from the default user data");
        result.KeptDamagedFile = *kept.keptAs;
    } else {
        Protect(file);
        Log::Error("User data file " + file.string() + " could not be read (" + problem +
                   ") and could not be kept aside (" + kept.error +
                   "); started from the default user data and will not overwrite the file");
    }
    result.UserData = DefaultUserData(credentials, result.Source);
    return result;
}

void StorePassword(const UserData& userData, ICredentialStore* credentials) {
    // An absent password and an empty one are treated alike: both remove the stored entry.
    if (credentials) {
        const std::string password = userData.Password.value_or("");
        if (password.empty()) credentials->Remove(DataContainers::PasswordCredentialKey);
        else credentials->Set(DataContainers::PasswordCredentialKey, password);
    } else if (userData.Password && !userData.Password->empty()) {
        Log::Warning("User data saved without a credential store: the password is not kept");
    }
}

std::string UserDataFileText(const UserData& userData) {
    return DataContainers::ToJsonText(DataContainers::UserDataSerializable(userData));
}

std::optional<std::string> WriteUserDataText(const std::filesystem::path& file, std::string_view text) {
    // Checked here too because this step can be called without SaveUserDataFile.
    if (IsProtected(file)) return file.string() + " holds unreadable user data that could not be kept aside";
    std::error_code code;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), code);
    auto written = Engine::AtomicFile::Write(file, text);
    if (!written) return written.error;
    return std::nullopt;
}

bool SaveUserDataFile(const std::filesystem::path& file, const UserData& userData, ICredentialStore* credentials) {
    // Tested before StorePassword so that a refused save leaves the credential store untouched.
    if (IsProtected(file)) {
        Log::Error("User data not saved: " + file.string() +
                   " holds unreadable user data that could not be kept aside");
        return false;
    }
    StorePassword(userData, credentials);
    // The optional carries an error, so a true condition means the write failed.
    if (auto error = WriteUserDataText(file, UserDataFileText(userData))) {
        Log::Error("User data not saved: " + *error);
        return false;
    }
    return true;
}

}  // namespace Vell::Store
