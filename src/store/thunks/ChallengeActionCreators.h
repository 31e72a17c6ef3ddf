#pragma once
// Thunk actions around playing a challenge: picking it and beginning its
// conversation at the chosen difficulty. Dispatch the result through
// App::Dispatch.
#include "content/Conversation.h"
#include "store/Challenge.h"
#include "store/Redux.h"

namespace Vell::Actions {

class ChallengeActionCreators {
public:
    // Difficulty d: 0 without progress, else min(levels - 1, progress * levels
    // cut towards zero after the completion reducer's snap tolerance,
    // ProgressSnap.h); dispatches SetCurrentChallengeAction(id, d), then
    // ChangeSceneAction(scene, no transition).
    static Redux::ActionPtr CreateLoadChallengeAction(const DataContainers::Challenge& challenge);

    // Puts the conversation, adapted to the state's current difficulty d, into
    // the state: every line's audio location X becomes "X_d" (a line without
    // audio keeps none), and the blank words are the per-difficulty list at
    // min(d, count - 1) when the conversation has such lists.
    static Redux::ActionPtr CreateBeginConversationAction(DataContainers::Conversation conversation);

    // The difficulty index the load action chooses (exposed for the menus).
    static int DifficultyFor(float progress, bool hasProgress, int difficultyLevels);
};

}  // namespace Vell::Actions
