/*
 * Translates the key name and hands each read, write and removal to the engine store it owns. All
 * three go through Map, so a password written here is found again under the same configured key.
 * Open creates the engine store first and wraps it only when there is one.
 */
#include "content/persistence/PlatformCredentialStore.h"

#include "engine/log/Log.h"

namespace Vell::GameControllers {

PlatformCredentialStore::PlatformCredentialStore(std::unique_ptr<Engine::CredentialStore> store,
                                                 std::string passwordKey)
    : _store(std::move(store)), _passwordKey(std::move(passwordKey)) {}

// With a passwordKey of "game.pw", PasswordCredentialKey becomes "game.pw", while "token" stays
// "token".
std::string PlatformCredentialStore::Map(std::string_view key) const {
    if (key == DataContainers::PasswordCredentialKey) return _passwordKey;
    return std::string(key);
}

std::optional<std::string> PlatformCredentialStore::Get(std::string_view key) const { return _store->Get(Map(key)); }

void PlatformCredentialStore::Set(std::string_view key, std::string_view secret) { _store->Set(Map(key), secret); }

void PlatformCredentialStore::Remove(std::string_view key) { _store->Remove(Map(key)); }

std::unique_ptr<PlatformCredentialStore> PlatformCredentialStore::Open(const std::filesystem::path& dataFolder,
                                                                       const std::filesystem::path& configFolder,
                                                                       std::string passwordKey,
                                                                       Engine::CredentialStore::Kind kind) {
    Engine::CredentialStore::Options options;
    options.kind = kind;
    options.encryptedFile = dataFolder / "credentials.enc";
    options.keyFile = configFolder / "credentials.key";
    auto store = Engine::CredentialStore::Open(options);
    // Get, Set and Remove use _store without testing it, so no wrapper may be built around a null
    // store; the caller gets the null instead.
    if (!store) return nullptr;
    Engine::Log::Info("Credential store: " + store->Description());
    return std::make_unique<PlatformCredentialStore>(std::move(store), std::move(passwordKey));
}

}  // namespace Vell::GameControllers
