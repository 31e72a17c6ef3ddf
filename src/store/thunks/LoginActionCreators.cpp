/*
 * Chooses the credentials when the thunk is created, and reports each stage of the log-in as an
 * action once it runs. The waiting text is dispatched first, and a missing backend or the reply
 * then leads to a failure or success action.
 */
#include "store/thunks/LoginActionCreators.h"

#include "engine/log/Log.h"
#include "store/State.h"
#include "store/actions/LoginActions.h"

namespace Vell::Actions {

using Store::State;
using Thunk = Redux::ThunkAction<State>;

Redux::ActionPtr LoginActionCreators::Login(std::string_view username, std::string_view password,
                                            Backend::IBackendClient* backend, const PlaceholderAccount& placeholder) {
    Backend::AuthenticationRequest request;
    // One missing part replaces both, so a typed name is never sent with the placeholder's
    // password.
    if (username.empty() || password.empty()) {
        request.UserName = placeholder.Username;
        request.Password = placeholder.Password;
    } else {
        request.UserName = std::string(username);
        request.Password = std::string(password);
    }
    return std::make_shared<const Thunk>([request, backend](const Redux::Dispatcher& dispatch,
                                                            const std::function<const State&()>&,
                                                            const Redux::ThunkContext<State>& context) {
        dispatch(Redux::MakeAction(BeginLoginAction(WaitingText)));
        if (!backend) {
            Engine::Log::Error("Login: no backend client");
            dispatch(Redux::MakeAction(LoginFailedAction(FailedText)));
            return;
        }
        std::weak_ptr<const void> token = context.StoreAlive;
        // The handler may run after the thunk has returned, so it holds copies of the dispatcher
        // and the request. The token is tested first because dispatching needs a living store.
        backend->Authenticate(request, [dispatch, request, token](const Backend::AuthenticationReply& reply) {
            if (token.expired()) return;
            if (reply.HasErrors) {
                dispatch(Redux::MakeAction(LoginFailedAction(FailedText)));
            } else {
                dispatch(Redux::MakeAction(LoginSucceededAction(SuccessText, request.UserName, request.Password)));
            }
        });
    });
}

}  // namespace Vell::Actions
