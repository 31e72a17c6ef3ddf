#pragma once
// The store's credential interface over the engine's credential store. The
// store asks for its password under DataContainers::PasswordCredentialKey;
// here that name becomes the configured key (AppSettings::CredentialKey).
// Other key names pass through unchanged. Failures are logged by the engine
// store and never carry the secret.
#include <memory>
#include <string>

#include "engine/storage/CredentialStore.h"
#include "store/CredentialStore.h"

namespace Vell::GameControllers {

class PlatformCredentialStore final : public DataContainers::ICredentialStore {
public:
    PlatformCredentialStore(std::unique_ptr<Engine::CredentialStore> store, std::string passwordKey);

    std::optional<std::string> Get(std::string_view key) const override;
    void Set(std::string_view key, std::string_view secret) override;
    void Remove(std::string_view key) override;

    Engine::CredentialStore& Engine() { return *_store; }
    const std::string& PasswordKey() const { return _passwordKey; }

    // The Secret Service when one runs, else the encrypted file
    // "credentials.enc" in dataFolder with its key "credentials.key" in
    // configFolder. Null (logged) when neither can be used.
    static std::unique_ptr<PlatformCredentialStore> Open(const std::filesystem::path& dataFolder,
                                                         const std::filesystem::path& configFolder,
                                                         std::string passwordKey,
                                                         Engine::CredentialStore::Kind kind =
                                                             Engine::CredentialStore::Kind::Automatic);

private:
    std::string Map(std::string_view key) const;

    std::unique_ptr<Engine::CredentialStore> _store;
    std::string _passwordKey;
};

}  // namespace Vell::GameControllers
