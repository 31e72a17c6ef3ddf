/*
 * Connects the settings panel's controls to store actions, the backend client and scene loading.
 * Awake does all the wiring: it fills references the scene left null, sets the toggle, binds the
 * buttons and subscribes to the store. The handlers then mostly dispatch actions and return, while
 * the resulting state comes back through the subscription. Listeners are tied to the component's
 * Disposables, and handlers whose main dependency is missing do nothing or log a warning.
 */
#include "menus/SettingsMenuView.h"

#include "backend/IBackendClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "navigation/UpdateContentPanelView.h"
#include "navigation/CommonPaths.h"
#include "navigation/LoadScene.h"
#include "persistence/GameDataManager.h"
#include "store/App.h"
#include "store/actions/NavigationActions.h"
#include "store/thunks/SettingsActionCreators.h"

namespace Vell::UI {

void SettingsMenuView::Awake() {
    if (auto* container = GetWorld().Services().TryGet<Engine::Di::Container>()) {
        // References already set by the scene take precedence; the container fills just the gaps.
        // These lookups must come before the toggle and the subscription below, which use the
        // results.
        if (!_app) _app = container->TryResolve<Store::App>();
        if (!_backend) _backend = container->TryResolve<Backend::IBackendClient>();
        if (!_preferences) _preferences = container->TryResolve<Engine::Preferences>();
        if (!_gameDataManager) _gameDataManager = container->TryResolve<GameControllers::GameDataManager>();
    }
    if (_unlockAllChallengeToggle) {
        // Without preferences, or without a stored value, the toggle starts off. Values other than
        // 1 also count as off.
        bool on = _preferences && _preferences->GetInt(CheckBoxStateKey, 0) == 1;
        _unlockAllChallengeToggle->SetIsOn(on);
        // Listening starts after the initial value is set, so it is skipped.
        _unlockAllChallengeToggle->OnValueChanged()
            .AddListener([this](bool isOn) { OnUnlockAllButtonClicked(isOn); })
            .AddTo(Disposables());
    }
    Bind(_sendGamesparksAuthInfoButton, &SettingsMenuView::OnSendGamesparksAuthInfoButtonClicked);
    Bind(_updateProgressButton, &SettingsMenuView::OnUpdateProgressButtonClicked);
    Bind(_logOutButton, &SettingsMenuView::OnLogOutButtonClicked);
    Bind(_updateContentButton, &SettingsMenuView::OnUpdateContentButtonClicked);
    Bind(_clearContentButton, &SettingsMenuView::OnClearContentButtonClicked);
    if (_app && _app->Store()) {
        _app->Store()
            ->AsObservable()
            .Subscribe([this](const Store::State& state) {
                // A state without a user name clears the field. The text is written without
                // notifying, so this update is not taken for typing by the field's listeners.
                if (_loggedInUsername) _loggedInUsername->SetTextWithoutNotify(state.UserData.Username.value_or(""));
            })
            .AddTo(Disposables());
    } else {
        Engine::Log::Error("SettingsMenuView: the app store is not available");
    }
    if (_usernameDisplay) _usernameDisplay->SetActive(true);
    if (_logOutButton) _logOutButton->Owner().SetActive(true);
    if (_updateContentButton) _updateContentButton->Owner().SetActive(true);
}

// Ties a button to a member function. Null buttons are skipped, so a scene may leave out those it
// does not need.
void SettingsMenuView::Bind(Engine::Button* button, void (SettingsMenuView::*handler)()) {
    if (!button) return;
    button->OnClick().AddListener([this, handler] { (this->*handler)(); }).AddTo(Disposables());
}

void SettingsMenuView::OnUnlockAllButtonClicked(bool isEnabled) {
    if (!_app) return;
    _app->Dispatch(isEnabled ? Actions::SettingsActionCreators::UnlockAllLevels()
                             : Actions::SettingsActionCreators::LockAllLevels());
}

void SettingsMenuView::OnLogOutButtonClicked() {
    if (!_app) return;
    // Logout is dispatched before the scene change is requested, and the fresh-start mark is set
    // in between, so both are in place before the start scene is asked for.
    _app->Dispatch(Actions::SettingsActionCreators::Logout());
    if (_gameDataManager) _gameDataManager->SetFreshStart(true);
    if (_loadScene) {
        _loadScene->OnLoadScene(GameControllers::SceneNames::Start);
    } else {
        _app->Dispatch(Actions::ChangeSceneAction(GameControllers::SceneNames::Start, std::nullopt));
    }
}

// The update panel, when it is there, dispatches and shows how the update goes.
void SettingsMenuView::OnUpdateContentButtonClicked() {
    // A panel object may be set without carrying the view component; that case counts as no panel
    // view and falls through to the direct dispatch.
    if (auto* panel = _updateContentPanel ? _updateContentPanel->GetComponent<GameControllers::UpdateContentPanelView>() : nullptr) {
        panel->UpdateContentBtnCallback();
        // Returning here keeps the update from being dispatched a second time below, since the
        // panel's callback does that itself.
        return;
    }
    if (!_app) return;
    _app->Dispatch(Actions::SettingsActionCreators::UpdateContent());
    if (_updateContentPanel) _updateContentPanel->SetActive(true);
}

void SettingsMenuView::OnClearContentButtonClicked() {
    if (auto* panel = _updateContentPanel ? _updateContentPanel->GetComponent<GameControllers::UpdateContentPanelView>() : nullptr) {
        panel->ClearContentBtnCallback();
        return;
    }
    // Unlike the update fallback, clearing does not bring up the panel.
    if (_app) _app->Dispatch(Actions::SettingsActionCreators::ClearContent());
}

void SettingsMenuView::OnSendGamesparksAuthInfoButtonClicked() {
    if (!_backend) {
        Engine::Log::Warning("SettingsMenuView: no backend client for the account details");
        return;
    }
    // The callback captures nothing, so a reply that arrives after this view is gone does not
    // touch it.
    _backend->AccountDetails({}, [](const Backend::AccountDetailsReply& reply) {
        if (reply.HasErrors) {
            Engine::Log::Error("ERROR: SendAccountDetailsRequest");
            return;
        }
        Engine::Log::Info("AccountDetailsRequest.UserId:" + reply.UserId);
        Engine::Log::Info("AccountDetailsRequest.JSON:" + reply.JSONString);
    });
}

// Runs two requests in a chain: the reply with the learner's teams supplies the team type, and the
// leaderboard event with a fixed score of 75 is sent from inside that reply's callback.
void SettingsMenuView::OnUpdateProgressButtonClicked() {
    if (!_backend) {
        Engine::Log::Warning("SettingsMenuView: no backend client for the leaderboard test");
        return;
    }
    // The pointer is copied so that the callbacks capture the client and not this view, which may
    // be gone when the replies arrive. The client itself must outlive both requests.
    Backend::IBackendClient* backend = _backend;
    backend->GetMyTeams({}, [backend](const Backend::GetMyTeamsReply& teams) {
        std::string teamType = "teamtype";
        if (teams.HasErrors) {
            Engine::Log::Error("ERROR: GetTeamRequest - " + teams.JSONString);
        } else {
            for (const Backend::Team& team : teams.Teams) {
                // The last team wins: for teams of types A and B the event carries B. After an
                // error or with an empty list the initial text is kept, and the event is still
                // sent.
                teamType = team.TeamType;
                Engine::Log::Info("Team type: " + teamType);
            }
        }
        Backend::LogEventRequest event(Backend::EventKeys::LeaderboardUpdate);
        event.SetEventAttribute("SCORER", 75).SetEventAttribute("TEAM_TYPE", teamType);
        // The team type is captured by value because the local variable ends with the outer
        // callback, possibly before this reply arrives.
        backend->LogEvent(event, [teamType](const Backend::LogEventReply& reply) {
            if (reply.HasErrors) {
                Engine::Log::Error("ERROR: LEADERBOARD_UPDATE - " + reply.JSONString);
            } else {
                Engine::Log::Info("LEADERBOARD_UPDATED. Score: 75Team type: " + teamType);
            }
        });
    });
}

}  // namespace Vell::UI
