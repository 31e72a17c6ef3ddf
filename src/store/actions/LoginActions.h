#pragma once
// Plain actions handled by LoginReducers.
#include <string>
#include <utility>

#include "store/Redux.h"

namespace Vell::Actions {

// A log-in was sent; Message is the status line to show.
class BeginLoginAction : public Redux::IAction {
public:
    explicit BeginLoginAction(std::string message) : _message(std::move(message)) {}
    const std::string& Message() const { return _message; }

private:
    std::string _message;
};

// The entered name or password was not accepted.
class LoginValidationFailed : public Redux::IAction {
public:
    explicit LoginValidationFailed(std::string validationMessage) : _validationMessage(std::move(validationMessage)) {}
    const std::string& ValidationMessage() const { return _validationMessage; }

private:
    std::string _validationMessage;
};

// The backend refused the log-in.
class LoginFailedAction : public Redux::IAction {
public:
    explicit LoginFailedAction(std::string errors) : _errors(std::move(errors)) {}
    const std::string& Errors() const { return _errors; }

private:
    std::string _errors;
};

// The backend accepted the log-in. Password is held in memory only.
class LoginSucceededAction : public Redux::IAction {
public:
    LoginSucceededAction(std::string message, std::string username, std::string password) : _message(std::move(message)), _username(std::move(username)), _password(std::move(password)) {}
    const std::string& Message() const { return _message; }
    const std::string& Username() const { return _username; }
    const std::string& Password() const { return _password; }

private:
    std::string _message;
    std::string _username;
    std::string _password;
};

// Marks the learner as logged in without a backend log-in.
class ForceLoginAction : public Redux::IAction {
public:
    explicit ForceLoginAction(std::string username) : _username(std::move(username)) {}
    const std::string& Username() const { return _username; }

private:
    std::string _username;
};

}  // namespace Vell::Actions
