#pragma once
// Keeps the backend client connected for the whole run and logs the learner
// in again, without asking, when the service becomes available and the
// stored account is not authenticated. Sits on the "Game Controller" object.
//
// Lifecycle: the first handler of a world is its instance (a world service)
// and survives scene changes; a later copy destroys its own object when it
// wakes and does nothing else. When it starts it takes the App, the backend
// client, the settings (placeholder account) and the report filer from the
// run's container (no backend client: a warning, and nothing more), and
// listens to the client's availability and to the application's pause,
// resume and quit (Engine::ApplicationEvents) until it is destroyed. A client
// that is already available when the handler starts is treated as one
// availability notification.
//
// Availability true: authenticated -> "GS auth OK"; otherwise "ERROR! GS auth
// failed", and with a stored user name and password the log-in thunk is
// dispatched and one report "GS auth failed" / "Tried silent login with
// user: NAME" is filed. Pause: disconnects an available client. Resume:
// reconnects a client that the pause disconnected, or one that is available.
// Quit: disconnects an available client. All on the main thread.
#include <string>

#include "engine/core/Component.h"

namespace Vell::Store {
class App;
}
namespace Vell::Actions {
struct PlaceholderAccount;
}

namespace Vell::Backend {

class IBackendClient;
class IUserReportFiler;

class BackendConnectionHandler : public Engine::Component {
public:
    static constexpr const char* AuthOkText = "GS auth OK";
    static constexpr const char* AuthFailedText = "ERROR! GS auth failed";
    static constexpr const char* ReportSummary = "GS auth failed";
    static constexpr const char* ReportDescriptionPrefix = "Tried silent login with user: ";

    ~BackendConnectionHandler() override;

    // The world's live handler, or null.
    static BackendConnectionHandler* Instance(Engine::World& world);

    void GSServiceHandler(bool GSAvailable);
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Store::App* _app = nullptr;
    IBackendClient* _backend = nullptr;
    IUserReportFiler* _userReportingManager = nullptr;
    const Actions::PlaceholderAccount* _placeholder = nullptr;
    Engine::Rx::Subscription _registration;  // this handler as the world's instance
    bool _disconnectedByPause = false;
};

}  // namespace Vell::Backend
