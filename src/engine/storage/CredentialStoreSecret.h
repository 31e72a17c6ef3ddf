#pragma once
// The Secret Service credential store (see CredentialStore.h): one item per
// key in the default collection, with the schema "org.vell.Credential" and
// the attributes "application" and "key". Calls are synchronous D-Bus calls
// on the main thread; a locked or refusing service is logged and reads as
// no secret.
#include "engine/storage/CredentialStore.h"

namespace Vell::Engine {

class SecretServiceCredentialStore final : public CredentialStore {
public:
    explicit SecretServiceCredentialStore(std::string application);

    std::optional<std::string> Get(std::string_view key) const override;
    bool Set(std::string_view key, std::string_view secret) override;
    bool Remove(std::string_view key) override;
    Kind StoreKind() const override { return Kind::SecretService; }
    std::string Description() const override { return "Secret Service"; }

private:
    std::string _application;
};

}  // namespace Vell::Engine
