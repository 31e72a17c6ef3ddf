#pragma once
// The log-in form of the main menu, its status panel and the
// not-authenticated notice.
//
// LoginView, when it wakes (its subscriptions last until it is disabled):
//   - the log-in button, and Return in either field, dispatch
//     LoginActionCreators::Login(user name, password) against the run's
//     backend client (empty fields: the placeholder account, in the thunk);
//   - each distinct LoginData.ValidationMessage is shown in _validationErrorText;
//   - LoginData.IsLoggedIn becoming true hides the form;
//   - each distinct non-empty LoginData.DisplayText shows the status panel,
//     or hides it when the text is exactly "Success";
//   - a stored UserData.Username dispatches ForceLoginAction with it at once.
// A user name the backend never accepts (ValidateUsername: 1-64 letters,
// digits or "_.@-") is not sent: LoginValidationFailed carries the reason,
// and the next log-in sent clears it.
// The password is read from its field only when the log-in is sent and is
// handed to the thunk; the view keeps no copy. After a failed log-in the
// password field is emptied.
//
// LoginStatusPanelView: shows each distinct DisplayText in _panelText; OK
// (DismissStatusPanel) hides the panel and, when logged in, its parent (the
// form). NotAuthenticatedPanelView: OK hides the panel.
//
// Scene fields: LoginView "_usernameField", "_passwordField" (InputField),
// "_loginButton", "_validationErrorText", "_statusPanel"; LoginStatusPanelView
// "_statusPanelOkButton", "_panelText"; NotAuthenticatedPanelView
// "_statusPanelOkButton".
#include <string>

#include "engine/core/Component.h"
#include "engine/rx/Subscription.h"

namespace Vell::Engine {
class Button;
class InputField;
class RichTextLabel;
}  // namespace Vell::Engine
namespace Vell::Store {
class App;
}
namespace Vell::Backend {
class IBackendClient;
}
namespace Vell::Actions {
struct PlaceholderAccount;
}

namespace Vell::UI {

class LoginView : public Engine::Component {
public:
    static constexpr size_t MaxUsernameLength = 64;
    static constexpr const char* UsernameCharactersText =
        "Use letters, digits and _ . @ - only.";
    static constexpr const char* UsernameTooLongText = "A user name has at most 64 characters.";
    // Empty when the backend could accept the name, else the message shown.
    static std::string ValidateUsername(const std::string& username);

    // Sends the log-in with what the fields hold.
    void Login();

    Store::App* _app = nullptr;
    Backend::IBackendClient* _backend = nullptr;
    const Actions::PlaceholderAccount* _placeholder = nullptr;

    Engine::InputField* _usernameField = nullptr;
    Engine::InputField* _passwordField = nullptr;
    Engine::Button* _loginButton = nullptr;
    Engine::RichTextLabel* _validationErrorText = nullptr;
    Engine::GameObject* _statusPanel = nullptr;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Bind();
    Engine::Rx::DisposeBag _whileEnabled;
    bool _resolved = false;
    bool _binding = false;
    bool _hideAfterBind = false;
};

class LoginStatusPanelView : public Engine::Component {
public:
    void DismissStatusPanel();

    Store::App* _app = nullptr;
    Engine::Button* _statusPanelOkButton = nullptr;
    Engine::RichTextLabel* _panelText = nullptr;

protected:
    void Awake() override;
};

class NotAuthenticatedPanelView : public Engine::Component {
public:
    void Dismiss();

    Engine::Button* _statusPanelOkButton = nullptr;

protected:
    void Awake() override;
};

}  // namespace Vell::UI
