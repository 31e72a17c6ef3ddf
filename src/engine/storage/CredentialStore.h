#pragma once
// The protected store for account secrets (the backend password).
//
// Two kinds:
// - the desktop's Secret Service (GNOME Keyring, KWallet, ...) through
//   libsecret, used when one is running on the session bus;
// - otherwise a file encrypted with libsodium (XSalsa20-Poly1305), whose
//   32-byte key is kept in a separate file readable only by the user (0600).
//   Both files are made on the first Set, never by a Get.
//
// Secrets are addressed by a key name (a setting of the app). No secret is
// ever written to a log line: errors name the key and the file only.
// Main thread only.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Vell::Engine {

class CredentialStore {
public:
    enum class Kind { Automatic, SecretService, EncryptedFile };

    struct Options {
        Kind kind = Kind::Automatic;
        // Secret Service: the "application" attribute of every item.
        std::string application = "vell";
        // Encrypted file: the secrets and the key (separate files; the
        // folders are made 0700 when missing).
        std::filesystem::path encryptedFile;
        std::filesystem::path keyFile;
    };

    virtual ~CredentialStore() = default;

    // The secret under key, or nothing (none stored, or it could not be
    // read: logged).
    virtual std::optional<std::string> Get(std::string_view key) const = 0;
    // Stores or replaces the secret. False (logged) when it could not.
    virtual bool Set(std::string_view key, std::string_view secret) = 0;
    // Removes the secret; true when none is stored afterwards.
    virtual bool Remove(std::string_view key) = 0;

    virtual Kind StoreKind() const = 0;
    // "Secret Service" or "encrypted file <path>", for log lines.
    virtual std::string Description() const = 0;

    // Automatic: the Secret Service when one is running, else the encrypted
    // file (which then needs both paths). Null only when the chosen kind
    // cannot be used (logged).
    static std::unique_ptr<CredentialStore> Open(const Options& options);

    // Whether a Secret Service owns its name on the session bus now. Never
    // starts a bus or a service.
    static bool SecretServiceRunning();
};

const char* ToString(CredentialStore::Kind kind);

}  // namespace Vell::Engine
