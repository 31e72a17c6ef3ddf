#pragma once
// The log-in thunk. Dispatch the result through App::Dispatch.
#include <string>
#include <string_view>

#include "backend/IBackendClient.h"
#include "store/Redux.h"

namespace Vell::Actions {

// The backend account used when a log-in is asked for without a user name or
// without a password (a setting of the app).
struct PlaceholderAccount {
    std::string Username;
    std::string Password;
};

class LoginActionCreators {
public:
    static constexpr const char* WaitingText = "Waiting...";
    static constexpr const char* FailedText = "Login failed. Check username and password, or network connection.";
    static constexpr const char* SuccessText = "Success";

    // With an empty user name or password the placeholder account's name and
    // password are used instead (both). Dispatches BeginLoginAction("Waiting..."),
    // sends the authentication, and on the reply LoginFailedAction or
    // LoginSucceededAction("Success", name, password) with what was sent.
    // Without a backend the log-in fails at once (logged). The backend must
    // outlive the replies it delivers; replies that arrive after the store is
    // gone change nothing (ThunkContext::StoreAlive).
    static Redux::ActionPtr Login(std::string_view username, std::string_view password,
                                  Backend::IBackendClient* backend, const PlaceholderAccount& placeholder);
};

}  // namespace Vell::Actions
