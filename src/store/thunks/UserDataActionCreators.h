#pragma once
// Thunk actions on the learner's progress: adding a skill and recording a
// completed challenge locally and on the game backend. Dispatch the result
// through App::Dispatch.
#include <cstdint>
#include <string>

#include "backend/IBackendClient.h"
#include "store/Redux.h"
#include "store/State.h"

namespace Vell::Actions {

class UserDataActionCreators {
public:
    static constexpr int SkillProgressStep = 50;

    // The first skill with this header text gains 50; a new skill starts at 50.
    static Redux::ActionPtr CreateAddSkillAction(std::string skill);

    // Records one completed difficulty level of the challenge. A challenge at
    // progress exactly 1 changes nothing. When the completion finishes the
    // challenge's last level (and the challenge is in the catalogue), the next
    // challenge of its episode, or the next episode, is unlocked and the
    // backend is told: my-teams then the leaderboard score, and three progress
    // updates (highest challenge, overall and per-level percentage). Backend
    // failures are logged and never undo the local progress; a failed
    // per-level percentage upload adds 1 to State::ProgressUpdateFailedCount.
    // Without a backend the uploads are skipped with a warning. The backend
    // must outlive the replies it delivers; replies that arrive after the
    // store is gone change nothing (ThunkContext::StoreAlive).
    static Redux::ActionPtr CreateCompleteChallengeAction(int challengeId, int numberOfDifficultyLevels,
                                                          Backend::IBackendClient* backend);

    // round(completed / total * 100) with halves to even, where total is the
    // catalogue size, or catalogue size + online packages when the catalogue
    // holds fewer than are online. 0 for an empty catalogue.
    static std::int64_t PercentComplete(const Store::State& state);
};

}  // namespace Vell::Actions
