#pragma once
// The settings panel of the main menu: log out, update and clear the
// downloadable content, the mark-all-complete switch, backend diagnostics and
// the learner's user name.
//
// When it wakes:
//   1. _unlockAllChallengeToggle is set on when the preference "CheckBoxState"
//      is 1 (read only, never written); every later change calls
//      OnUnlockAllButtonClicked: on -> UnlockAllLevels, off -> LockAllLevels.
//   2. The buttons are bound: _logOutButton, _updateContentButton,
//      _clearContentButton, _sendGamesparksAuthInfoButton and, when set,
//      _updateProgressButton (the leaderboard test).
//   3. Every state (not only changed ones) writes UserData.Username into
//      _loggedInUsername.
//   4. The user-name display, the log-out and the update-content buttons are shown.
// Log-out dispatches Logout(), sets the game data manager's FreshStart and
// loads "Start" through _loadScene (without one: a plain scene request).
// Update and Clear go through the update panel's own callbacks when
// _updateContentPanel carries an UpdateContentPanelView; otherwise Update
// dispatches UpdateContent() and shows _updateContentPanel (when set).
//
// Scene fields: "_unlockAllChallengeToggle", "_usernameDisplay",
// "_loggedInUsername" (InputField), "_updateContentPanel", the buttons above,
// "_loadScene" (LoadScene).
#include <string>

#include "engine/core/Component.h"

namespace Vell::Engine {
class Button;
class InputField;
class Preferences;
class Toggle;
}  // namespace Vell::Engine
namespace Vell::Store {
class App;
}
namespace Vell::Backend {
class IBackendClient;
}
namespace Vell::GameControllers {
class GameDataManager;
class LoadScene;
}  // namespace Vell::GameControllers

namespace Vell::UI {

class SettingsMenuView : public Engine::Component {
public:
    static constexpr const char* CheckBoxStateKey = "CheckBoxState";

    void OnUnlockAllButtonClicked(bool isEnabled);
    void OnLogOutButtonClicked();
    void OnUpdateContentButtonClicked();
    void OnClearContentButtonClicked();
    void OnSendGamesparksAuthInfoButtonClicked();
    void OnUpdateProgressButtonClicked();
    // Has no effect: progress is restored from the backend after a content update.
    void OnRestoreProgressButtonClicked() {}

    Store::App* _app = nullptr;
    Backend::IBackendClient* _backend = nullptr;
    Engine::Preferences* _preferences = nullptr;
    GameControllers::GameDataManager* _gameDataManager = nullptr;

    Engine::Toggle* _unlockAllChallengeToggle = nullptr;
    Engine::GameObject* _usernameDisplay = nullptr;
    Engine::InputField* _loggedInUsername = nullptr;
    Engine::GameObject* _updateContentPanel = nullptr;
    Engine::Button* _sendGamesparksAuthInfoButton = nullptr;
    Engine::Button* _updateProgressButton = nullptr;
    Engine::Button* _updateContentButton = nullptr;
    Engine::Button* _clearContentButton = nullptr;
    Engine::Button* _logOutButton = nullptr;
    GameControllers::LoadScene* _loadScene = nullptr;

protected:
    void Awake() override;

private:
    void Bind(Engine::Button* button, void (SettingsMenuView::*handler)());
};

}  // namespace Vell::UI
