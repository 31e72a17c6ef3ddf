#pragma once
// The encrypted-file credential store (see CredentialStore.h).
//
// Encrypted file: "VELLCRED" (8 bytes), version 1 (1 byte), a random 24-byte
// nonce, then crypto_secretbox of the JSON object {key: secret, ...}.
// Key file: exactly crypto_secretbox_KEYBYTES random bytes, mode 0600.
// Every operation reads the file afresh (no copy of the secrets is kept in
// memory); Set and Remove rewrite it atomically with a new nonce.
//
// Damage never loses data silently: a file that cannot be decrypted (wrong
// key, changed bytes) or a key file of the wrong size is moved aside
// ("<name>.damaged-N") with an error logged, and the store starts empty. A
// key file that others can read is made 0600 again (warning).
#include <filesystem>

#include "engine/storage/CredentialStore.h"

namespace Vell::Engine {

class EncryptedFileCredentialStore final : public CredentialStore {
public:
    EncryptedFileCredentialStore(std::filesystem::path encryptedFile, std::filesystem::path keyFile);

    std::optional<std::string> Get(std::string_view key) const override;
    bool Set(std::string_view key, std::string_view secret) override;
    bool Remove(std::string_view key) override;
    Kind StoreKind() const override { return Kind::EncryptedFile; }
    std::string Description() const override;

    const std::filesystem::path& EncryptedFile() const { return _encryptedFile; }
    const std::filesystem::path& KeyFile() const { return _keyFile; }

private:
    std::filesystem::path _encryptedFile;
    std::filesystem::path _keyFile;
};

}  // namespace Vell::Engine
