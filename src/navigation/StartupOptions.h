#pragma once
// What the program hands to the start-up wiring before the first scene
// loads (MainInstaller::SetStartupOptions). Every member may be left empty:
// the defaults are the persistent data folder, the user's config folder, the
// settings file there, no backend client (progress stays on the device and
// log-ins fail with their message), no download manager, and the platform
// credential store chosen automatically.
#include <filesystem>
#include <string>

#include "backend/IBackendClient.h"
#include "engine/storage/CredentialStore.h"
#include "store/CredentialStore.h"
#include "store/IAssetBundleDownloadManager.h"

namespace Vell::GameControllers {

struct StartupOptions {
    // Where userData.json and the encrypted credentials live; empty:
    // Engine::DataFolder::Path() (the --data-dir folder when given).
    std::filesystem::path DataFolder;
    // Where the credential key file lives; empty: AppSettings::ConfigFolder().
    std::filesystem::path ConfigFolder;
    // The user's settings file; empty: <ConfigFolder>/settings.json.
    std::filesystem::path SettingsFile;
    // The game-backend client the thunks and reducers use; owned by the
    // program, which keeps it alive until the world is gone. Null: the
    // world's service entry of Backend::IBackendClient, when there is one.
    Backend::IBackendClient* Backend = nullptr;
    // The content download manager for the settings reducer, when it exists.
    Store::IAssetBundleDownloadManager* DownloadManager = nullptr;
    // A credential store of the program's own (tests); null: the platform
    // store of CredentialKind, under the settings' credential key.
    DataContainers::ICredentialStore* Credentials = nullptr;
    Engine::CredentialStore::Kind CredentialKind = Engine::CredentialStore::Kind::Automatic;
    // Command-line values that replace the settings' own when not empty
    // (--content-url, --backend).
    std::string ContentListingUrl;
    std::string BackendEndpoint;
    // Without a backend client the learner is logged in locally when the
    // first scene opens (LocalLogin); tests of the log-in wait turn it off.
    bool LocalLoginWithoutBackend = true;
};

}  // namespace Vell::GameControllers
