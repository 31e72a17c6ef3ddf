#include "store/UserDataFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>

#include "engine/json/JsonReader.h"
#include "engine/log/Log.h"
#include "engine/storage/Resources.h"

namespace Vell::Store {

using DataContainers::ICredentialStore;
using DataContainers::UserData;
using Engine::Log;

namespace {

constexpr int MaxKeptCopies = 1000;

std::mutex protectedMutex;
std::set<std::filesystem::path>& ProtectedFiles() {
    static std::set<std::filesystem::path> files;
    return files;
}

bool IsProtected(const std::filesystem::path& file) {
    std::lock_guard lock(protectedMutex);
    return ProtectedFiles().contains(std::filesystem::absolute(file).lexically_normal());
}

void Protect(const std::filesystem::path& file) {
    std::lock_guard lock(protectedMutex);
    ProtectedFiles().insert(std::filesystem::absolute(file).lexically_normal());
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "read failed";
        return std::nullopt;
    }
    return text.str();
}

// Renames the damaged file to the first free "<name>.damaged-N"; returns the new path.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& file, std::string& error) {
    std::error_code code;
    for (int n = 1; n <= MaxKeptCopies; ++n) {
        std::filesystem::path kept = file;
        kept += ".damaged-" + std::to_string(n);
        if (std::filesystem::exists(kept, code)) continue;
        std::filesystem::rename(file, kept, code);
        if (!code) return kept;
        error = code.message();
        return std::nullopt;
    }
    error = "no free name to keep it under";
    return std::nullopt;
}

UserData DefaultUserData(const ICredentialStore* credentials, UserDataSource& source) {
    auto text = Engine::Resources::ReadText(DefaultUserDataResource);
    if (!text) {
        Log::Error(std::string("Built-in user data resource ") + DefaultUserDataResource +
                   " not found; starting with empty user data");
        source = UserDataSource::Empty;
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

UserData ReadUserDataText(std::string_view text, const std::string& sourceName, const ICredentialStore* credentials) {
    auto result = DataContainers::ParseUserData(text);
    for (const auto& warning : result.Warnings) Log::Warning("User data " + sourceName + ": " + warning);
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

    std::string problem;
    if (auto text = ReadWholeFile(file, problem)) {
        try {
            result.UserData = ReadUserDataText(*text, file.string(), credentials);
            result.Source = UserDataSource::File;
            return result;
        } catch (const Engine::JsonReadError& error) {
            problem = error.what();
        }
    }

    std::string keepError;
    if (auto kept = KeepAside(file, keepError)) {
        Log::Error("User data file " + file.string() + " could not be read (" + problem + "); kept it as " +
                   kept->string() + " and started from the default user data");
        result.KeptDamagedFile = *kept;
    } else {
        Protect(file);
        Log::Error("User data file " + file.string() + " could not be read (" + problem +
                   ") and could not be kept aside (" + keepError +
                   "); started from the default user data and will not overwrite the file");
    }
    result.UserData = DefaultUserData(credentials, result.Source);
    return result;
}

std::optional<std::string> WriteFileAtomically(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot create " + temporary.string() + ": " + std::strerror(errno);
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            std::string error = "cannot write " + temporary.string() + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(temporary.c_str());
            return error;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        std::string error = "cannot flush " + temporary.string() + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return error;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        std::string error = "cannot replace " + path.string() + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return error;
    }
    return std::nullopt;
}

bool SaveUserDataFile(const std::filesystem::path& file, const UserData& userData, ICredentialStore* credentials) {
    if (IsProtected(file)) {
        Log::Error("User data not saved: " + file.string() +
                   " holds unreadable user data that could not be kept aside");
        return false;
    }
    if (credentials) {
        const std::string password = userData.Password.value_or("");
        if (password.empty()) credentials->Remove(DataContainers::PasswordCredentialKey);
        else credentials->Set(DataContainers::PasswordCredentialKey, password);
    } else if (userData.Password && !userData.Password->empty()) {
        Log::Warning("User data saved without a credential store: the password is not kept");
    }
    std::error_code code;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), code);
    const std::string text = DataContainers::ToJsonText(DataContainers::UserDataSerializable(userData));
    if (auto error = WriteFileAtomically(file, text)) {
        Log::Error("User data not saved: " + *error);
        return false;
    }
    return true;
}

}  // namespace Vell::Store
