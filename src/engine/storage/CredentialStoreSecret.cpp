/*
 * Stores each secret as an item of the desktop's Secret Service through libsecret's blocking
 * password calls. Storing, reading and removing pass the same schema and the same pair of
 * attributes, application and key, and that pair is what finds an item again. A changed
 * application name therefore no longer matches items stored before. Failures go through one
 * logging helper, which also frees the error.
 */
#include "engine/storage/CredentialStoreSecret.h"

#include <libsecret/secret.h>

#include <cstring>

#include "engine/log/Log.h"

namespace Vell::Engine {
namespace {

// Static because libsecret receives a pointer to it on every call. The row with a null name ends
// the attribute list.
const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.vell.Credential",
        SECRET_SCHEMA_NONE,
        {
            {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Takes ownership of the error, so callers must not use or free it afterwards. A null error is
// allowed, as a store can report failure without one.
void LogFailure(const char* what, std::string_view key, GError* error) {
    Log::Error(std::string("Credential store: ") + what + " \"" + std::string(key) + "\" in the Secret Service failed: " +
               (error && error->message ? error->message : "unknown error"));
    if (error) g_error_free(error);
}

}  // namespace

SecretServiceCredentialStore::SecretServiceCredentialStore(std::string application)
    : _application(std::move(application)) {}

std::optional<std::string> SecretServiceCredentialStore::Get(std::string_view key) const {
    // A string_view need not end in a null character, which the C functions require, so the key is
    // copied.
    const std::string keyText(key);
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(Schema(), nullptr, &error, "application", _application.c_str(), "key",
                                                keyText.c_str(), nullptr);
    if (error) {
        LogFailure("reading", key, error);
        return std::nullopt;
    }
    // Null without an error means no item matched, which is an ordinary result and is not logged.
    if (!secret) return std::nullopt;
    std::string value(secret);
    // Besides freeing the buffer, this call clears the password from it.
    secret_password_free(secret);
    return value;
}

bool SecretServiceCredentialStore::Set(std::string_view key, std::string_view secret) {
    const std::string keyText(key);
    const std::string secretText(secret);
    const std::string label = "Vell: " + keyText;
    GError* error = nullptr;
    gboolean stored = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                 secretText.c_str(), nullptr, &error, "application",
                                                 _application.c_str(), "key", keyText.c_str(), nullptr);
    if (error || !stored) {
        LogFailure("storing", key, error);
        return false;
    }
    return true;
}

bool SecretServiceCredentialStore::Remove(std::string_view key) {
    const std::string keyText(key);
    GError* error = nullptr;
    // The returned flag is ignored because it is also false when no item matched, and removing an
    // absent secret counts as success. Only the error tells of a failure.
    secret_password_clear_sync(Schema(), nullptr, &error, "application", _application.c_str(), "key", keyText.c_str(),
                               nullptr);
    if (error) {
        LogFailure("removing", key, error);
        return false;
    }
    return true;
}

}  // namespace Vell::Engine
