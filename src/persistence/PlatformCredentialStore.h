#pragma once
// The store's credential interface over the engine's credential store. The
// store asks for its password under DataContainers::PasswordCredentialKey;
// here that name becomes the configured key (AppSettings::CredentialKey).
// Other key names pass through unchanged. Failures are logged by the engine
// store and never carry the secret.
//
// The user data is saved after every change, and every save hands the
// password over again; what was last written or read per key is remembered,
// so an unchanged password costs no further call to the platform store (a
// D-Bus round trip, or decrypting and rewriting the file). Changes made to
// the platform store by other programs during the run are not seen.
#include <map>
#include <memory>
#include <optional>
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

    // Calls that reached the platform store (reads, writes, removals).
    int PlatformCalls() const { return _platformCalls; }

private:
    std::string Map(std::string_view key) const;

    std::unique_ptr<Engine::CredentialStore> _store;
    std::string _passwordKey;
    // Per mapped key: the secret the platform store holds (nullopt: none).
    mutable std::map<std::string, std::optional<std::string>, std::less<>> _known;
    mutable int _platformCalls = 0;
};

}  // namespace Vell::GameControllers
