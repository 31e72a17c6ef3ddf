/*
 * Wraps each parameterless settings action in a thunk that dispatches it, so callers can treat
 * these like the asynchronous actions. The work itself happens in the settings reducer.
 */
#include "store/thunks/SettingsActionCreators.h"

#include "store/State.h"
#include "store/actions/SettingsActions.h"

namespace Vell::Actions {
namespace {

// The static lives once per action class A: the thunk is built on the first call and shared by
// later ones. Sharing works because the thunk captures nothing and makes a new A on every
// dispatch.
template <class A>
const Redux::ActionPtr& DispatchOnce() {
    static const Redux::ActionPtr thunk = std::make_shared<const Redux::ThunkAction<Store::State>>(
        [](const Redux::Dispatcher& dispatch, const std::function<const Store::State&()>&) {
            dispatch(Redux::MakeAction(A()));
        });
    return thunk;
}

}  // namespace

Redux::ActionPtr SettingsActionCreators::UnlockAllLevels() { return DispatchOnce<UnlockAllChallengesAction>(); }
Redux::ActionPtr SettingsActionCreators::LockAllLevels() { return DispatchOnce<ReLockAllChallengesAction>(); }
Redux::ActionPtr SettingsActionCreators::UpdateContent() { return DispatchOnce<UpdateContentAction>(); }
Redux::ActionPtr SettingsActionCreators::CancelContentUpdate() { return DispatchOnce<CancelContentUpdateAction>(); }
Redux::ActionPtr SettingsActionCreators::ClearContent() { return DispatchOnce<ClearContentAction>(); }
Redux::ActionPtr SettingsActionCreators::UpdateCompleted() { return DispatchOnce<UpdateCompletedAction>(); }
Redux::ActionPtr SettingsActionCreators::RestoreProgress() { return DispatchOnce<RestoreProgressAction>(); }
Redux::ActionPtr SettingsActionCreators::Logout() { return DispatchOnce<LogoutUserAction>(); }

}  // namespace Vell::Actions
