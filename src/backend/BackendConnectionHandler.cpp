/*
 * Ties the backend connection to the life of the application. Awake settles which handler is the
 * world's instance, Start resolves its collaborators and subscribes, and the callbacks then
 * connect, disconnect or log in. The subscriptions are put in Disposables, while the instance
 * registration is held separately and released by OnDestroy or the destructor.
 */
#include "backend/BackendConnectionHandler.h"

#include "backend/IBackendClient.h"
#include "backend/IUserReportFiler.h"
#include "engine/core/ApplicationEvents.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "persistence/AppSettings.h"
#include "store/App.h"
#include "store/thunks/LoginActionCreators.h"

namespace Vell::Backend {

using Engine::Log;

BackendConnectionHandler* BackendConnectionHandler::Instance(Engine::World& world) {
    return world.Services().TryGet<BackendConnectionHandler>();
}

// A world torn down as a whole destroys its objects without OnDestroy.
BackendConnectionHandler::~BackendConnectionHandler() { _registration.Dispose(); }

void BackendConnectionHandler::Awake() {
    // A later copy leaves before registering, so the first handler stays the instance.
    if (BackendConnectionHandler* live = Instance(GetWorld()); live && live != this) {
        GetWorld().Destroy(&Owner());
        return;
    }
    _registration = GetWorld().Services().SetScoped<BackendConnectionHandler>(*this);
    if (!Owner().Parent()) GetWorld().DontDestroyOnLoad(Owner());
}

void BackendConnectionHandler::Start() {
    // A copy turned away in Awake never became the instance, so it must not subscribe here.
    if (Instance(GetWorld()) != this) return;
    auto* container = GetWorld().Services().TryGet<Engine::Di::Container>();
    if (container) {
        _app = container->TryResolve<Store::App>();
        _backend = container->TryResolve<IBackendClient>();
        _userReportingManager = container->TryResolve<IUserReportFiler>();
        // Keeps a pointer into the settings object, which must therefore outlive this handler.
        if (auto* settings = container->TryResolve<GameControllers::AppSettings>()) _placeholder = &settings->PlaceholderAccount;
    }
    if (!_backend) {
        Log::Warning("BackendConnectionHandler: no backend client; no silent log-in this run");
        return;
    }
    _backend->AddAvailabilityHandler([this](bool available) { GSServiceHandler(available); }).AddTo(Disposables());
    Engine::ApplicationEvents& events = Engine::ApplicationEvents::Of(GetWorld());
    events.AddPauseListener([this](bool paused) { OnApplicationPause(paused); }).AddTo(Disposables());
    events.AddQuitListener([this] { OnApplicationQuit(); }).AddTo(Disposables());
    // The subscription comes first and this call covers a client that was ready beforehand.
    if (_backend->IsAvailable()) GSServiceHandler(true);
}

void BackendConnectionHandler::OnDestroy() {
    _registration.Dispose();
}

void BackendConnectionHandler::GSServiceHandler(bool GSAvailable) {
    if (!GSAvailable || !_backend) return;
    if (_backend->IsAuthenticated()) {
        Log::Info(AuthOkText);
        return;
    }
    Log::Warning(AuthFailedText);
    if (!_app || !_app->Store()) return;
    const DataContainers::UserData& user = _app->Store()->GetState().UserData;
    // Both values must be present and non-empty, otherwise neither a log-in nor a report follows.
    if (!user.Username || user.Username->empty() || !user.Password || user.Password->empty()) return;
    // Copied because user refers into the store's state, which the dispatch may change before the
    // report text is built.
    const std::string username = *user.Username;
    _app->Dispatch(Actions::LoginActionCreators::Login(username, *user.Password, _backend,
                                                       _placeholder ? *_placeholder : Actions::PlaceholderAccount{}));
    if (_userReportingManager) {
        _userReportingManager->CreateUserReport(ReportSummary, ReportDescriptionPrefix + username);
    } else {
        // Without a filer from the container, the report goes through a temporary logging one.
        LoggingUserReportFiler().CreateUserReport(ReportSummary, ReportDescriptionPrefix + username);
    }
}

void BackendConnectionHandler::OnApplicationPause(bool paused) {
    if (!_backend) return;
    if (paused) {
        if (!_backend->IsAvailable()) return;
        // Remembered because the client may no longer be available on resume, and availability
        // alone would then not lead to a reconnect. A second pause while disconnected returns
        // above and leaves the flag set.
        _disconnectedByPause = true;
        _backend->Disconnect();
        return;
    }
    if (_disconnectedByPause || _backend->IsAvailable()) {
        _disconnectedByPause = false;
        _backend->Connect();
    }
}

void BackendConnectionHandler::OnApplicationQuit() {
    if (_backend && _backend->IsAvailable()) _backend->Disconnect();
}

}  // namespace Vell::Backend
