/*
 * Chooses the backend of a run and owns the client that talks to it, either embedded on the data
 * folder or remote over HTTP. ChooseBackend turns the option and the stored endpoint into a
 * BackendChoice, from which RunBackend builds one of its two clients; its methods then branch on
 * which one exists. LendServices puts the report and analytics clients on that same transport, and
 * Update drives the transport and the analytics. RestoreProgressOnFirstLogIn has to subscribe
 * before EnsureLocalAccount dispatches its log-in, or that log-in could be missed.
 */
#include "main/AppHostBackend.h"

#include <random>
#include <stdexcept>

#include "backend/AnalyticsClient.h"
#include "backend/EmbeddedBackend.h"
#include "backend/UserReportClient.h"
#include "engine/core/ServiceTable.h"
#include "backend/HttpBackendClient.h"
#include "engine/log/Log.h"
#include "server/BackendService.h"
#include "store/App.h"
#include "store/thunks/LoginActionCreators.h"
#include "store/thunks/SettingsActionCreators.h"

namespace Vell::Program {

using Engine::Log;

namespace {

bool IsHttpUrl(const std::string& text) {
    for (const char* scheme : {"http://", "https://"}) {
        const std::string prefix = scheme;
        if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

// Each byte gives two digits, high half first (0x3f becomes "3f"), so the text is twice as long as
// the count asked for.
std::string RandomHex(std::size_t bytes) {
    std::random_device device;  // the kernel's random source
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes; ++i) {
        const auto byte = static_cast<unsigned>(device()) & 0xffu;
        text += digits[byte >> 4];
        text += digits[byte & 0xfu];
    }
    return text;
}

}  // namespace

// An empty option means embedded. Only "remote" reads the endpoint from the settings; a URL given
// as the option replaces it. On failure the result is empty and error holds the reason.
std::optional<BackendChoice> ChooseBackend(const std::string& option, const std::string& settingEndpoint,
                                           std::string& error) {
    if (option.empty() || option == "embedded") return BackendChoice{true, {}};
    if (option == "remote") {
        if (!IsHttpUrl(settingEndpoint)) {
            error = "--backend remote needs an http:// or https:// backendEndpoint in the settings, not '" +
                    settingEndpoint + "'";
            return std::nullopt;
        }
        return BackendChoice{false, settingEndpoint};
    }
    if (IsHttpUrl(option)) {
        std::string url = option;
        while (url.size() > 1 && url.back() == '/') url.pop_back();
        return BackendChoice{false, url};
    }
    error = "Unknown backend '" + option + "' (embedded, remote, or an http:// URL of a vell-server)";
    return std::nullopt;
}

// Exactly one of _embedded and _remote is set once this returns, which lets the other methods use
// _remote unchecked when _embedded is null.
RunBackend::RunBackend(const BackendChoice& choice, const std::filesystem::path& dataFolder) {
    if (choice.Embedded) {
        _embedded = std::make_unique<Backend::EmbeddedBackend>(dataFolder);
        Log::Info("Backend: embedded, on " + (dataFolder / "backend.sqlite").string());
        return;
    }
    Backend::HttpBackendOptions options;
    options.BaseUrl = choice.Url;
    options.DataFolder = dataFolder;
    _remote = std::make_unique<Backend::HttpBackendClient>(std::move(options));
    Log::Info("Backend: vell-server at " + choice.Url);
}

RunBackend::~RunBackend() {
    for (auto& lent : _lent) lent.Dispose();
    _analytics.reset();  // its last batch goes to the outbox while the client exists
}

// Both clients keep a pointer to the transport, so it has to outlive them. The analytics client is
// made and lent even when analytics is off, with the flag passed to it.
void RunBackend::LendServices(Engine::ServiceTable& services, bool analyticsEnabled) {
    Backend::HttpBackendClient& transport = _embedded ? _embedded->Client() : *_remote;
    _reports = std::make_unique<Backend::UserReportClient>(&transport);
    _analytics = std::make_unique<Backend::AnalyticsClient>(&transport, analyticsEnabled);
    if (!analyticsEnabled) Log::Info("Analytics: off in the settings; no usage events are kept or sent");
    _lent.push_back(services.SetScoped<Backend::UserReportClient>(*_reports));
    _lent.push_back(services.SetScoped<Backend::AnalyticsClient>(*_analytics));
}

Backend::IBackendClient& RunBackend::Client() {
    if (_embedded) return *_embedded;
    return *_remote;
}

void RunBackend::Update(double unscaledTime) {
    if (_embedded) _embedded->Update(unscaledTime);
    else _remote->Update(unscaledTime);
    // Null until LendServices has run.
    if (_analytics) _analytics->Update(unscaledTime);
}

bool RunBackend::WaitForReplies(int timeoutMs) {
    return _embedded ? _embedded->WaitForReplies(timeoutMs) : _remote->WaitForReplies(timeoutMs);
}

// Does nothing for a remote backend or when the state already holds a user name. The account is
// added before the log-in is dispatched, since the log-in uses its name and password; if adding
// fails, no log-in is tried.
void RunBackend::EnsureLocalAccount(Store::App& app, const Actions::PlaceholderAccount& placeholder) {
    if (!_embedded || !app.Store()) return;
    const auto& user = app.Store()->GetState().UserData;
    if (user.Username && !user.Username->empty()) return;
    const std::string name = "learner-" + RandomHex(6);
    const std::string password = RandomHex(24);
    try {
        _embedded->Service().AddUser(name, password);
    } catch (const std::exception& error) {
        Log::Error(std::string("Backend: could not make a local account: ") + error.what());
        return;
    }
    Log::Info("Backend: made the local account " + name);
    app.Dispatch(Actions::LoginActionCreators::Login(name, password, _embedded.get(), placeholder));
}

// Acts on the first change from not logged in to logged in, at most once per subscription. The
// callback holds app by reference, so app must outlive the subscription. Without a store the
// subscription returned is empty.
Engine::Rx::Subscription RunBackend::RestoreProgressOnFirstLogIn(Store::App& app) {
    if (!app.Store()) return {};
    auto done = std::make_shared<bool>(false);
    // A log-in the backend accepted ("Success"), not the local flag alone: a
    // stored user name sets IsLoggedIn at once (ForceLoginAction), before the
    // backend session that the progress query needs.
    auto succeeded = [](const Store::State& state) {
        return state.LoginData.IsLoggedIn &&
               state.LoginData.DisplayText.value_or("") == Actions::LoginActionCreators::SuccessText;
    };
    // Starts from the present state, so a log-in that had already succeeded does not count as a
    // new one.
    auto wasLoggedIn = std::make_shared<bool>(succeeded(app.Store()->GetState()));
    return app.Store()->Subscribe([&app, done, wasLoggedIn, succeeded](const Store::State& state) {
        const bool loggedIn = succeeded(state);
        const bool justLoggedIn = loggedIn && !*wasLoggedIn;
        *wasLoggedIn = loggedIn;
        // Both flags are updated before anything is dispatched, so a state change caused by the
        // restore cannot start a second one. The single chance is used up even when progress is
        // found below.
        if (*done || !justLoggedIn) return;
        *done = true;
        // One level above zero is enough to keep the local progress: levels at 0 and 0.4 stop
        // here, while an empty table or all zeros goes on to the restore.
        for (const auto& [id, progress] : state.UserData.LevelProgress) {
            if (progress > 0.0f) return;
        }
        Log::Info("Backend: no progress on this device; restoring it from the backend");
        app.Dispatch(Actions::SettingsActionCreators::RestoreProgress());
    });
}

}  // namespace Vell::Program
