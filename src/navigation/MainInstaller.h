#pragma once
// Fills the run's dependency-injection container when the first scene
// wakes, and holds it for the whole run (it sits on the long-lived "Game
// Controller" object).
//
// Bindings, in order: the object named "Game Controller" is looked up first
// (none: std::logic_error "Couldn't find the Game Controller game object.
// Please make sure it is present in the scene."); the seven reducers; App
// (initialised first by InitializeAll); UserDataManager under itself and
// IUserDataManager (initialised after App); GameDataManager, the first one
// on the "Game Controller" object or below it; the challenge buttons' factory
// (ChallengeButtonFactory, from _challengeButtonTemplate). Also bound: AppSettings, the
// credential store, the key-value preferences ("preferences.json" in the
// data folder), the event bus when there is one, and the backend client
// when the program gave one.
//
// The installer reads its StartupOptions from its world's services (none:
// the defaults) and, once installed, lends its container to the world's
// services until it is destroyed. A copy of the installer arriving with a
// later load of the first scene does nothing: the world keeps its first
// container, App and store. A failure while installing or initialising is
// logged with its message and kept in StartupError(world); the program
// should stop then.
//
// Scene field: "_challengeButtonTemplate" (resource path of the challenge
// button template, for the challenge list's factory).
#include <memory>
#include <optional>
#include <string>

#include "persistence/AppSettings.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/di/Container.h"
#include "engine/storage/Preferences.h"
#include "navigation/StartupOptions.h"

namespace Vell::GameControllers {

class MainInstaller : public Engine::Component {
public:
    MainInstaller();
    ~MainInstaller() override;

    // The world's container once installed (for later scenes' containers and
    // the program); null before and after.
    static Engine::Di::Container* ProjectContainer(Engine::World& world);
    // The message of the world's failed start-up, if one failed.
    static std::optional<std::string> StartupError(Engine::World& world);

    void InstallBindings(Engine::Di::Container& container);

    const AppSettings& Settings() const { return _settings; }

    Engine::ResourcePath _challengeButtonTemplate;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void PrepareServices();

    AppSettings _settings;
    std::filesystem::path _dataFolder;
    std::unique_ptr<DataContainers::ICredentialStore> _ownedCredentials;
    DataContainers::ICredentialStore* _credentials = nullptr;
    std::unique_ptr<Engine::Preferences> _preferences;
    StartupOptions _options;
    std::unique_ptr<Engine::Di::Container> _container;
    Engine::Rx::DisposeBag _registrations;  // this installer and its container in the world's services
};

}  // namespace Vell::GameControllers
