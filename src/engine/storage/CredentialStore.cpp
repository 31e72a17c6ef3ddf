/*
 * Decides which credential store the program gets and builds it. Open turns the Automatic kind
 * into a concrete one by asking whether a Secret Service is running, then checks what that kind
 * needs before constructing it. The probe first looks for an existing session bus and only then
 * connects, since connecting without one could make GLib launch a bus. Failed requirements are
 * logged and give a null pointer.
 */
#include "engine/storage/CredentialStore.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>

#include "engine/log/Log.h"
#include "engine/storage/CredentialStoreFile.h"
#include "engine/storage/CredentialStoreSecret.h"

namespace Vell::Engine {
namespace {

// A session bus we may connect to without starting one: an address in the
// environment, or the per-user socket.
bool SessionBusPresent() {
    // A variable that is set but empty counts as unset, here and for the runtime folder below.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    std::error_code code;
    return std::filesystem::exists(std::filesystem::path(runtime) / "bus", code);
}

}  // namespace

const char* ToString(CredentialStore::Kind kind) {
    switch (kind) {
        case CredentialStore::Kind::Automatic: return "automatic";
        case CredentialStore::Kind::SecretService: return "Secret Service";
        case CredentialStore::Kind::EncryptedFile: return "encrypted file";
    }
    return "unknown";
}

bool CredentialStore::SecretServiceRunning() {
    if (!SessionBusPresent()) return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        if (error) g_error_free(error);
        return false;
    }
    // The question goes to the bus daemon itself, so it does not activate the service. The wait is
    // limited to 2000 ms, and a timeout counts as not running.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
        &error);
    bool owned = false;
    if (reply) {
        gboolean value = FALSE;
        g_variant_get(reply, "(b)", &value);
        owned = value;
        g_variant_unref(reply);
    }
    if (error) g_error_free(error);
    g_object_unref(bus);
    return owned;
}

std::unique_ptr<CredentialStore> CredentialStore::Open(const Options& options) {
    Kind kind = options.kind;
    if (kind == Kind::Automatic) kind = SecretServiceRunning() ? Kind::SecretService : Kind::EncryptedFile;
    if (kind == Kind::SecretService) {
        if (!SecretServiceRunning()) {
            Log::Error("Credential store: no Secret Service is running");
            return nullptr;
        }
        return std::make_unique<SecretServiceCredentialStore>(options.application);
    }
    if (options.encryptedFile.empty() || options.keyFile.empty()) {
        Log::Error("Credential store: the encrypted file store needs both a secrets file and a key file");
        return nullptr;
    }
    // The comparison is on path text, so neither file has to exist yet: "data/../key" and "key"
    // come out equal and are refused.
    if (std::filesystem::absolute(options.encryptedFile).lexically_normal() ==
        std::filesystem::absolute(options.keyFile).lexically_normal()) {
        Log::Error("Credential store: the secrets file and the key file must be separate files");
        return nullptr;
    }
    return std::make_unique<EncryptedFileCredentialStore>(options.encryptedFile, options.keyFile);
}

}  // namespace Vell::Engine
