#pragma once
// Plain actions handled by SettingsReducers.
#include <string>
#include <utility>

#include "store/Redux.h"

namespace Vell::Actions {

// Marks every catalogue challenge completed.
class UnlockAllChallengesAction : public Redux::IAction {};

// Sets the progress of every played catalogue challenge back to 0.
class ReLockAllChallengesAction : public Redux::IAction {};

// Starts a content update through the download manager.
class UpdateContentAction : public Redux::IAction {};

// Cancels a running content update.
class CancelContentUpdateAction : public Redux::IAction {};

// Deletes downloaded content.
class ClearContentAction : public Redux::IAction {};

// Sets the content update flags from the percentage downloaded.
class UpdateCompletedAction : public Redux::IAction {};

// Restores progress from the backend's highest completed challenge.
class RestoreProgressAction : public Redux::IAction {};

// Logs the learner out and forgets the account.
class LogoutUserAction : public Redux::IAction {};

}  // namespace Vell::Actions
