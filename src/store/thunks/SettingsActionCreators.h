#pragma once
// Thunks of the settings screen and the content update. Each dispatches
// exactly its one action; the thunk of each is made once and handed out
// again on every call.
#include "store/Redux.h"

namespace Vell::Actions {

class SettingsActionCreators {
public:
    static Redux::ActionPtr UnlockAllLevels();      // UnlockAllChallengesAction
    static Redux::ActionPtr LockAllLevels();        // ReLockAllChallengesAction
    static Redux::ActionPtr UpdateContent();        // UpdateContentAction
    static Redux::ActionPtr CancelContentUpdate();  // CancelContentUpdateAction
    static Redux::ActionPtr ClearContent();         // ClearContentAction
    static Redux::ActionPtr UpdateCompleted();      // UpdateCompletedAction
    static Redux::ActionPtr RestoreProgress();      // RestoreProgressAction
    static Redux::ActionPtr Logout();               // LogoutUserAction
};

}  // namespace Vell::Actions
