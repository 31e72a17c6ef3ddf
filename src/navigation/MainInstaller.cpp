/*
 * Builds the run's service container once per world and holds it. On waking, the first installer
 * settles the options, settings, folders, preferences and credentials, binds them beside the
 * reducers, the store and the managers, and initialises the container. Only then does it lend
 * itself and the container to the world's services, where later components look the container up.
 * A failure while building is logged and recorded for the program, and no container is published.
 * Destruction withdraws the services first and frees the container after.
 */
#include "navigation/MainInstaller.h"

#include <stdexcept>

#include "backend/AnalyticsClient.h"
#include "backend/AnalyticsService.h"
#include "backend/IUserReportFiler.h"
#include "backend/UserReportingManager.h"
#include "persistence/GameDataManager.h"
#include "persistence/PlatformCredentialStore.h"
#include "persistence/UserDataManager.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/storage/Resources.h"
#include "navigation/ChallengeButtonFactory.h"
#include "navigation/EventBusHost.h"
#include "navigation/GameController.h"
#include "store/App.h"

namespace Vell::GameControllers {

using Engine::Log;
using Engine::Di::Container;

namespace {

// The outcome of the world's start-up, kept in its services.
struct StartupStatus {
    // Empty unless the latest start-up failed; Awake clears it after a success.
    std::optional<std::string> Error;
};

// Initialises App as the container's first initializable, so that it runs
// before UserDataManager (App itself is not an IInitializable).
class AppInitializer : public Engine::Di::IInitializable {
public:
    explicit AppInitializer(Store::App& app) : _app(app) {}
    void Initialize() override { _app.Initialize(); }

private:
    Store::App& _app;
};

// Wraps a reference in a shared_ptr whose deleter does nothing, because the container keeps
// ownership of the object. A default deleter would free it a second time. The object must outlive
// every copy of the pointer.
template <class T>
std::shared_ptr<T> Borrowed(T& object) {
    return std::shared_ptr<T>(&object, [](T*) {});
}

}  // namespace

MainInstaller::MainInstaller() = default;

MainInstaller::~MainInstaller() { _registrations.DisposeAll(); }

// Gives nullopt both after a successful start-up and when no installer has woken in this world;
// ProjectContainer tells the two apart.
std::optional<std::string> MainInstaller::StartupError(Engine::World& world) {
    const auto* status = world.Services().TryGet<StartupStatus>();
    return status ? status->Error : std::nullopt;
}

Container* MainInstaller::ProjectContainer(Engine::World& world) { return world.Services().TryGet<Container>(); }

// Fills the members that InstallBindings reads, so it has to run first. A value given in the
// options wins over a loaded setting or a default location.
void MainInstaller::PrepareServices() {
    const StartupOptions* given = GetWorld().Services().TryGet<StartupOptions>();
    // A copy is taken, so filling in the backend below leaves the program's own options unchanged.
    _options = given ? *given : StartupOptions{};
    // The program lends the run's backend client through the world's services.
    if (!_options.Backend) _options.Backend = GetWorld().Services().TryGet<Backend::IBackendClient>();
    const StartupOptions& options = _options;
    const std::filesystem::path configFolder =
        options.ConfigFolder.empty() ? AppSettings::ConfigFolder() : options.ConfigFolder;
    // Loading replaces the whole of _settings, so the two overrides have to come after it.
    _settings = AppSettings::Load(options.SettingsFile.empty() ? configFolder / AppSettings::UserFileName
                                                               : options.SettingsFile);
    if (!options.ContentListingUrl.empty()) _settings.ContentListingUrl = options.ContentListingUrl;
    if (!options.BackendEndpoint.empty()) _settings.BackendEndpoint = options.BackendEndpoint;
    _dataFolder = options.DataFolder.empty() ? Engine::DataFolder::Path() : options.DataFolder;
    _preferences = std::make_unique<Engine::Preferences>(_dataFolder / Engine::Preferences::DefaultFileName);
    _credentials = options.Credentials;
    // A store given in the options stays the program's; otherwise one is opened and owned here.
    // _credentials points to whichever applies and may stay null, in which case the run goes on
    // without that binding.
    if (!_credentials) {
        _ownedCredentials =
            PlatformCredentialStore::Open(_dataFolder, configFolder, _settings.CredentialKey, options.CredentialKind);
        _credentials = _ownedCredentials.get();
        if (!_credentials) Log::Warning("No credential store: the account password will not be kept between runs");
    }
}

// Declares how each service is obtained. PrepareServices must have run, because _preferences is
// dereferenced below. The Game Controller object is looked up first, so a scene without it fails
// before anything is bound.
void MainInstaller::InstallBindings(Container& container) {
    Engine::GameObject* gameController = GetWorld().Find(GameController::ObjectName, true);
    if (!gameController) {
        throw std::logic_error(
            "Couldn't find the Game Controller game object. Please make sure it is present in the scene.");
    }
    const StartupOptions& options = _options;

    container.Bind<Reducers::LoginReducers>();
    // options is a reference, but capturing it by value copies the whole StartupOptions, so the
    // factory does not depend on this function's local.
    container.Bind<Reducers::SettingsReducers>().FromMethod([options](Container&) {
        return std::make_shared<Reducers::SettingsReducers>(options.Backend, options.DownloadManager);
    });
    container.Bind<Reducers::UserDataReducers>();
    container.Bind<Reducers::ChallengeReducers>();
    container.Bind<Reducers::EpisodeReducers>();
    container.Bind<Reducers::AnalyticsReducers>();
    container.Bind<Reducers::NavigationReducers>();

    // App gets borrowed reducers, so it must not be used once the container that owns them is
    // gone. _dataFolder and _credentials are read when App is made, through the captured
    // installer.
    container.Bind<Store::App>().FromMethod([this](Container& c) {
        Store::AppReducers reducers;
        reducers.Login = Borrowed(c.Resolve<Reducers::LoginReducers>());
        reducers.Settings = Borrowed(c.Resolve<Reducers::SettingsReducers>());
        reducers.UserData = Borrowed(c.Resolve<Reducers::UserDataReducers>());
        reducers.Challenge = Borrowed(c.Resolve<Reducers::ChallengeReducers>());
        reducers.Episode = Borrowed(c.Resolve<Reducers::EpisodeReducers>());
        reducers.Analytics = Borrowed(c.Resolve<Reducers::AnalyticsReducers>());
        reducers.Navigation = Borrowed(c.Resolve<Reducers::NavigationReducers>());
        return std::make_shared<Store::App>(std::move(reducers), Store::AppOptions{_dataFolder, _credentials});
    });
    container.Bind<AppInitializer>().FromMethod(
        [](Container& c) { return std::make_shared<AppInitializer>(c.Resolve<Store::App>()); });

    // Started here, right after App: the service forwards the store's analytics events.
    container.Bind<Backend::AnalyticsService>().FromMethod([this](Container& c) {
        // The analytics client is looked up when the service is made; a world without one passes
        // null.
        return std::make_shared<Backend::AnalyticsService>(c.Resolve<Store::App>(),
                                                           GetWorld().Services().TryGet<Backend::AnalyticsClient>());
    });

    // Bound after AppInitializer, so that its initialisation finds a store already set up.
    container.Bind<UserDataManager, IUserDataManager>().FromMethod([this, options](Container& c) {
        return std::make_shared<UserDataManager>(&c.Resolve<Store::App>(), options.DownloadManager, &GetWorld());
    });

    // The finder ignores the name it is handed and searches the object found at the top of this
    // function.
    container.Bind<GameDataManager>().FromComponentOnObject(
        GameController::ObjectName,
        [gameController](const std::string&) { return gameController->GetComponentInChildren<GameDataManager>(true); });

    container.Bind<ChallengeButtonFactory>().FromMethod([this](Container&) {
        return std::make_shared<ChallengeButtonFactory>(GetWorld(), _challengeButtonTemplate.path);
    });
    // These bindings refer to objects held by this installer. They are declared before _container,
    // so even plain member destruction frees the container first.
    container.Bind<AppSettings>().FromInstance(_settings);
    container.Bind<Engine::Preferences>().FromInstance(*_preferences);
    // This binding and those below exist only when there is something to bind. Code that needs one
    // of them optionally asks with TryResolve, as LocalLogin does to detect a run without a
    // backend.
    if (_credentials) container.Bind<DataContainers::ICredentialStore>().FromInstance(*_credentials);
    if (options.Backend) container.Bind<Backend::IBackendClient>().FromInstance(*options.Backend);
    if (auto* reporting = gameController->GetComponentInChildren<Backend::UserReportingManager>(true)) {
        container.Bind<Backend::UserReportingManager, Backend::IUserReportFiler>().FromInstance(*reporting);
    }
    if (options.DownloadManager) container.Bind<Store::IAssetBundleDownloadManager>().FromInstance(*options.DownloadManager);
    if (Events::EventController* bus = Events::EventController::Instance(GetWorld())) {
        container.Bind<Events::EventController>().FromInstance(*bus);
    }
}

void MainInstaller::Awake() {
    Engine::ServiceTable& services = GetWorld().Services();
    // Only an installer that finished is in the services. After a failed start-up this finds
    // nothing, so another installer may try again and overwrite the recorded status.
    if (MainInstaller* installed = services.TryGet<MainInstaller>(); installed && installed != this) {
        Log::Info("MainInstaller: the run's container exists already; this copy installs nothing");
        return;
    }
    StartupStatus& status = services.GetOrEmplace<StartupStatus>();
    try {
        PrepareServices();
        // Built in a local first: if binding or initialising throws, the half-made container is
        // destroyed on the way out and _container stays null.
        auto container = std::make_unique<Container>();
        InstallBindings(*container);
        // The container is not in the services yet, so ProjectContainer still gives null to code
        // called from an Initialize.
        container->InitializeAll();
        _container = std::move(container);
        _registrations.Add(services.SetScoped<MainInstaller>(*this));
        _registrations.Add(services.SetScoped<Container>(*_container));
        status.Error.reset();
    } catch (const std::exception& error) {
        // The error stops here instead of passing into the engine's wake-up; StartupError hands
        // the message to the program.
        status.Error = error.what();
        Log::Error(std::string("Start-up failed: ") + error.what());
    }
}

void MainInstaller::OnDestroy() {
    // A copy that installed nothing has nothing to withdraw.
    if (GetWorld().Services().TryGet<MainInstaller>() != this) return;
    // The services let go first, so nothing can look up a container that is being torn down.
    _registrations.DisposeAll();
    // Replies still on their way find the store's lifetime token expired.
    _container.reset();
}

}  // namespace Vell::GameControllers
