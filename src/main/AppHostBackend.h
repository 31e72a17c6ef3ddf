#pragma once
// The run's game-backend client, chosen from --backend:
//   "embedded" (the default)  the service in-process on "backend.sqlite" in the data folder
//   "remote"                  the vell-server at the settings' backendEndpoint (an http(s):// URL)
//   "http://HOST:PORT"        the vell-server at that address (also https://)
// The outbox of durable requests is "outbox.sqlite" in the data folder.
//
// Accounts: the learner's account is the user data's user name and password
// (the password then moves to the credential store). With the embedded
// backend and no account yet, a local account is made with a random
// password and logged in (EnsureLocalAccount). Once a log-in succeeds on a
// device with no progress at all, the progress is restored from the backend
// (RestoreProgressOnFirstLogIn).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/rx/Subscription.h"

namespace Vell::Engine {
class ServiceTable;
}
namespace Vell::Backend {
class AnalyticsClient;
class UserReportClient;
class IBackendClient;
class EmbeddedBackend;
class HttpBackendClient;
}  // namespace Vell::Backend
namespace Vell::Store {
class App;
}
namespace Vell::Actions {
struct PlaceholderAccount;
}

namespace Vell::Program {

struct BackendChoice {
    bool Embedded = true;
    std::string Url;  // when not embedded
};

// Null with the reason in error when the option (or, for "remote", the setting) is not usable.
std::optional<BackendChoice> ChooseBackend(const std::string& option, const std::string& settingEndpoint,
                                           std::string& error);

// Owns the client for the run. Update once per frame on the main thread.
class RunBackend {
public:
    // Throws std::runtime_error when the client cannot be made (the outbox or the database cannot be opened).
    RunBackend(const BackendChoice& choice, const std::filesystem::path& dataFolder);
    ~RunBackend();

    Backend::IBackendClient& Client();
    // Lends the world the user-report client and the analytics client (which
    // keeps and sends nothing unless analyticsEnabled); both use this
    // backend's session and outbox.
    void LendServices(Engine::ServiceTable& services, bool analyticsEnabled);
    void Update(double unscaledTime);
    // Waits (at most timeoutMs) until every request sent so far has its answer.
    bool WaitForReplies(int timeoutMs);

    // Embedded only, and only when the state holds no user name: makes a
    // local account and dispatches its log-in. Logs what it did.
    void EnsureLocalAccount(Store::App& app, const Actions::PlaceholderAccount& placeholder);
    // Dispatches RestoreProgress once, at the first successful log-in of the
    // run when no challenge has any progress. The handle ends the watch.
    [[nodiscard]] Engine::Rx::Subscription RestoreProgressOnFirstLogIn(Store::App& app);

private:
    std::unique_ptr<Backend::EmbeddedBackend> _embedded;
    std::unique_ptr<Backend::HttpBackendClient> _remote;
    std::unique_ptr<Backend::UserReportClient> _reports;
    std::unique_ptr<Backend::AnalyticsClient> _analytics;
    std::vector<Engine::Rx::Subscription> _lent;
};

}  // namespace Vell::Program
