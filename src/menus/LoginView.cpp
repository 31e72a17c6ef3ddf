/*
 * Connects the log-in form and its two notices to the app store in both directions. A click or a
 * submit ends in Login, which checks the name and dispatches to the store; LoginData comes back
 * through subscriptions that set the texts, the status panel and the form's visibility. Awake has
 * to find the store before OnEnable binds anything, and without it the form stays unbound.
 */
#include "menus/LoginView.h"

#include "backend/IBackendClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/text/RichTextLabel.h"
#include "persistence/AppSettings.h"
#include "store/App.h"
#include "store/actions/LoginActions.h"
#include "store/thunks/LoginActionCreators.h"

namespace Vell::UI {

namespace {

Store::App* ResolveApp(Engine::World& world) {
    auto* container = world.Services().TryGet<Engine::Di::Container>();
    return container ? container->TryResolve<Store::App>() : nullptr;
}

}  // namespace

// Length is tested first, so 65 spaces get the too-long text, not the one about characters. size()
// counts bytes, and a byte outside ASCII fits none of the ranges, so "café" is refused for its
// characters. An empty name passes.
std::string LoginView::ValidateUsername(const std::string& username) {
    if (username.size() > MaxUsernameLength) return UsernameTooLongText;
    for (char c : username) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '.' || c == '@' || c == '-';
        if (!allowed) return UsernameCharactersText;
    }
    return {};
}

// Pointers set beforehand are kept; the container fills only those still null. A missing store is
// the one thing that leaves _resolved false; a missing backend or placeholder just stays null.
void LoginView::Awake() {
    if (auto* container = GetWorld().Services().TryGet<Engine::Di::Container>()) {
        if (!_app) _app = container->TryResolve<Store::App>();
        if (!_backend) _backend = container->TryResolve<Backend::IBackendClient>();
        if (!_placeholder) {
            if (auto* settings = container->TryResolve<GameControllers::AppSettings>()) _placeholder = &settings->PlaceholderAccount;
        }
    }
    if (!_app || !_app->Store()) {
        Engine::Log::Error("LoginView: the app store is not available");
        return;
    }
    _resolved = true;
}

void LoginView::OnEnable() {
    if (!_resolved) return;
    Bind();
}

void LoginView::OnDisable() { _whileEnabled.DisposeAll(); }

void LoginView::Bind() {
    // The store replays its state inside Subscribe, before the subscription
    // is in the bag: hiding is put off until every subscription is in it.
    _binding = true;
    auto state = _app->Store()->AsObservable();
    if (_loginButton) _loginButton->OnClick().AddListener([this] { Login(); }).AddTo(_whileEnabled);
    for (Engine::InputField* field : {_usernameField, _passwordField}) {
        if (field) field->OnSubmit().AddListener([this](const std::string&) { Login(); }).AddTo(_whileEnabled);
    }
    state.Select([](const Store::State& s) { return s.LoginData.ValidationMessage.value_or(std::string()); })
        .DistinctUntilChanged()
        .Subscribe([this](const std::string& message) {
            if (_validationErrorText) _validationErrorText->SetText(message);
        })
        .AddTo(_whileEnabled);
    // An absent text becomes an empty one, which leaves the panel as it was instead of opening it
    // with nothing to say.
    state.Select([](const Store::State& s) { return s.LoginData.DisplayText.value_or(std::string()); })
        .DistinctUntilChanged()
        .Subscribe([this](const std::string& text) {
            if (text.empty() || !_statusPanel) return;
            _statusPanel->SetActive(text != Actions::LoginActionCreators::SuccessText);
            if (text == Actions::LoginActionCreators::FailedText && _passwordField) _passwordField->SetText("");
        })
        .AddTo(_whileEnabled);
    state.Select([](const Store::State& s) { return s.LoginData.IsLoggedIn; })
        .DistinctUntilChanged()
        .Where([](bool loggedIn) { return loggedIn; })
        .Subscribe([this](bool) {
            if (_binding) {
                _hideAfterBind = true;
            } else {
                Owner().SetActive(false);
            }
        })
        .AddTo(_whileEnabled);
    _binding = false;
    // Hiding after the last AddTo means OnDisable finds every subscription in the bag. Done during
    // the replay, the subscription being made would enter the bag after DisposeAll and outlive the
    // disable. The return skips the stored name, since the state is already logged in.
    if (_hideAfterBind) {
        _hideAfterBind = false;
        Owner().SetActive(false);
        return;
    }
    const auto& username = _app->Store()->GetState().UserData.Username;
    if (username && !username->empty()) _app->Dispatch(Actions::ForceLoginAction(*username));
}

void LoginView::Login() {
    if (!_resolved) return;
    std::string username = _usernameField ? _usernameField->Text() : std::string();
    std::string password = _passwordField ? _passwordField->Text() : std::string();
    // A name the backend can never accept is not sent; an empty one is the thunk's.
    std::string problem = username.empty() ? std::string() : ValidateUsername(username);
    const auto& shown = _app->Store()->GetState().LoginData.ValidationMessage;
    // Dispatches only when the message changes: "ann lee" sent twice reports the space once.
    // Corrected to "ann_lee", the problem is empty, differs from the message shown and so clears
    // it before the log-in goes out.
    if (problem != shown.value_or(std::string())) _app->Dispatch(Actions::LoginValidationFailed(problem));
    if (!problem.empty()) return;
    _app->Dispatch(Actions::LoginActionCreators::Login(username, password, _backend,
                                                       _placeholder ? *_placeholder : Actions::PlaceholderAccount{}));
}

// The OK button is bound before the store check, so the panel can be dismissed even without a
// store.
void LoginStatusPanelView::Awake() {
    if (!_app) _app = ResolveApp(GetWorld());
    if (_statusPanelOkButton) _statusPanelOkButton->OnClick().AddListener([this] { DismissStatusPanel(); }).AddTo(Disposables());
    if (!_app || !_app->Store()) return;
    _app->Store()
        ->AsObservable()
        .Select([](const Store::State& s) { return s.LoginData.DisplayText.value_or(std::string()); })
        .DistinctUntilChanged()
        .Subscribe([this](const std::string& text) {
            if (_panelText) _panelText->SetText(text);
        })
        .AddTo(Disposables());
}

// The log-in flag is read at the moment of the click, so after a failed log-in the form stays open
// for another try.
void LoginStatusPanelView::DismissStatusPanel() {
    Owner().SetActive(false);
    bool loggedIn = _app && _app->Store() && _app->Store()->GetState().LoginData.IsLoggedIn;
    if (loggedIn && Owner().Parent()) Owner().Parent()->SetActive(false);
}

void NotAuthenticatedPanelView::Dismiss() { Owner().SetActive(false); }

void NotAuthenticatedPanelView::Awake() {
    if (_statusPanelOkButton) _statusPanelOkButton->OnClick().AddListener([this] { Dismiss(); }).AddTo(Disposables());
}

}  // namespace Vell::UI
