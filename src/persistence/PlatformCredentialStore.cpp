/*
 * Puts a write-through memory in front of the platform's credential store. Get, Set and Remove
 * first translate the key with Map, then consult _known, and go on to the platform when the memory
 * cannot settle the call. An entry holding nullopt means the secret is known to be absent, which
 * is different from having no entry.
 */
#include "persistence/PlatformCredentialStore.h"

#include "engine/log/Log.h"

namespace Vell::GameControllers {

PlatformCredentialStore::PlatformCredentialStore(std::unique_ptr<Engine::CredentialStore> store,
                                                 std::string passwordKey)
    : _store(std::move(store)), _passwordKey(std::move(passwordKey)) {}

std::string PlatformCredentialStore::Map(std::string_view key) const {
    if (key == DataContainers::PasswordCredentialKey) return _passwordKey;
    return std::string(key);
}

std::optional<std::string> PlatformCredentialStore::Get(std::string_view key) const {
    const std::string mapped = Map(key);
    // A remembered nullopt is an answer too, so asking again for an absent secret costs no second
    // platform call.
    if (auto known = _known.find(mapped); known != _known.end()) return known->second;
    ++_platformCalls;
    auto secret = _store->Get(mapped);
    _known[mapped] = secret;
    return secret;
}

void PlatformCredentialStore::Set(std::string_view key, std::string_view secret) {
    const std::string mapped = Map(key);
    // A remembered nullopt equals no secret, not even an empty one, so the first Set after a
    // Remove goes through.
    if (auto known = _known.find(mapped); known != _known.end() && known->second == secret) return;
    ++_platformCalls;
    if (_store->Set(mapped, secret)) _known[mapped] = std::string(secret);
    else _known.erase(mapped);  // unknown now: the next call asks the platform store again
}

void PlatformCredentialStore::Remove(std::string_view key) {
    const std::string mapped = Map(key);
    // With no entry at all the platform is still asked, since a secret may be there from an
    // earlier run.
    if (auto known = _known.find(mapped); known != _known.end() && !known->second) return;
    ++_platformCalls;
    if (_store->Remove(mapped)) _known[mapped] = std::nullopt;
    else _known.erase(mapped);
}

std::unique_ptr<PlatformCredentialStore> PlatformCredentialStore::Open(const std::filesystem::path& dataFolder,
                                                                       const std::filesystem::path& configFolder,
                                                                       std::string passwordKey,
                                                                       Engine::CredentialStore::Kind kind) {
    Engine::CredentialStore::Options options;
    options.kind = kind;
    options.encryptedFile = dataFolder / "credentials.enc";
    options.keyFile = configFolder / "credentials.key";
    auto store = Engine::CredentialStore::Open(options);
    if (!store) return nullptr;
    // Description() has to be read before the next line moves store away.
    Engine::Log::Info("Credential store: " + store->Description());
    return std::make_unique<PlatformCredentialStore>(std::move(store), std::move(passwordKey));
}

}  // namespace Vell::GameControllers
