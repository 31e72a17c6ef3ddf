/*
 * Builds thunks that read the state when they are dispatched, not when they are created, and that
 * own copies of the challenge or conversation they work on. Loading a challenge turns its stored
 * progress into a difficulty index and puts that into the state. Beginning a conversation reads
 * the index back to adapt audio and blank words, so the load has to be dispatched first.
 */
#include "store/thunks/ChallengeActionCreators.h"

#include <algorithm>

#include "store/State.h"
#include "store/actions/ChallengeActions.h"
#include "store/actions/NavigationActions.h"
#include "store/reducers/ProgressSnap.h"

namespace Vell::Actions {

using Store::State;
using Thunk = Redux::ThunkAction<State>;

// With 4 levels, progress 0.5 gives 2.25 after the tolerance and so index 2; progress 1 gives 4,
// which is capped at 3. With 0 levels the cap is -1, and the outer max returns 0.
int ChallengeActionCreators::DifficultyFor(float progress, bool hasProgress, int difficultyLevels) {
    if (!hasProgress) return 0;
    const float product = progress * static_cast<float>(difficultyLevels);
    // Cut towards zero after the same tolerance the completion reducer snaps
    // with: 8 summed twelfths are level 8, not level 7.
    const int reached = static_cast<int>(product + Reducers::ProgressSnapLevels);
    // A damaged file may hold a negative progress; the index never goes below 0.
    return std::max(0, std::min(difficultyLevels - 1, reached));
}

Redux::ActionPtr ChallengeActionCreators::CreateLoadChallengeAction(const DataContainers::Challenge& challenge) {
    return std::make_shared<const Thunk>([challenge](const Redux::Dispatcher& dispatch,
                                                     const std::function<const State&()>& getState) {
        const auto& progress = getState().UserData.LevelProgress;
        const float* p = progress.Find(challenge.Id());
        const int difficulty = DifficultyFor(p ? *p : 0.0f, p != nullptr, challenge.DifficultyLevels());
        // The difficulty goes into the state before the scene is requested, so whatever reacts to
        // the scene change already finds it.
        dispatch(Redux::MakeAction(SetCurrentChallengeAction(challenge.Id(), difficulty)));
        dispatch(Redux::MakeAction(ChangeSceneAction(challenge.SceneName(), std::nullopt)));
    });
}

Redux::ActionPtr ChallengeActionCreators::CreateBeginConversationAction(DataContainers::Conversation conversation) {
    return std::make_shared<const Thunk>([conversation = std::move(conversation)](
                                             const Redux::Dispatcher& dispatch,
                                             const std::function<const State&()>& getState) {
        const int difficulty = getState().CurrentDifficultyLevel;
        std::vector<DataContainers::DialogueData> lines;
        lines.reserve(conversation.Dialogue.size());
        for (const auto& line : conversation.Dialogue) {
            // The suffix goes onto a copy, because the thunk keeps the original lines and a second
            // dispatch must start from the plain location.
            DataContainers::DialogueData copy = line;
            // Each difficulty has its own recordings. An empty location means
            // "no audio" and stays empty rather than naming a clip "_d".
            if (!copy.AudioLocation.empty()) copy.AudioLocation += "_" + std::to_string(difficulty);
            lines.push_back(std::move(copy));
        }
        std::vector<std::string> blankWords = conversation.BlankWords;
        const auto& byLevel = conversation.BlankWordsByDifficultyLevel;
        if (!byLevel.empty()) {
            const int last = static_cast<int>(byLevel.size()) - 1;
            // Three lists and difficulty 4 give list 2. The emptiness test above is needed because
            // the upper bound would otherwise be -1.
            blankWords = byLevel[static_cast<std::size_t>(std::clamp(difficulty, 0, last))]._words;
        }
        DataContainers::RuntimeConversation runtime(conversation.ImageReferenceList, std::move(lines),
                                                    conversation.SkillLearned, conversation.VocabLearned,
                                                    std::move(blankWords), conversation.NumberOfDifficultyLevels(),
                                                    conversation.ToeicLRQuestions);
        dispatch(Redux::MakeAction(BeginConversationAction(std::move(runtime))));
    });
}

}  // namespace Vell::Actions
