#pragma once
// Walks a BranchingConversation stage by stage: a stage plays its initial
// lines, offers its options, plays the chosen option's lines, then (when the
// option has them) offers its nested choices and plays the chosen one's lines,
// then the option's common lines, and moves on to the next stage. The reader
// decides nothing about audio, speech or scoring; its owner calls Next when a
// line is done and UserSelectedOption when the learner has chosen.
//
// States: Start (initial lines) -> Options (waiting) -> Response (a choice's
// lines, nested choice's lines, common lines) -> BranchingOption (waiting for
// the nested choice) -> Response -> ... -> Start of the next stage, or
// finished (ConversationFinished raised once, both queues empty).
//
// Where the content leaves a gap the reader keeps going instead of stalling:
// a stage without initial lines offers its options at once, and a choice
// without lines continues as if its lines were done. Next while a choice is
// waiting offers the same choices again and keeps waiting for that choice.
//
// Listeners are called synchronously in the order added, each with its own
// copy of the line; they may call back into the reader.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "content/BranchingConversation.h"
#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"

namespace Vell::Store {
class App;
}
namespace Vell::GameControllers {
class IUserDataManager;
}

namespace Vell::ChallengeUtility {

class NegotiationReader : public Engine::Component {
public:
    enum class BranchState { Start = 0, Options = 1, Response = 2, BranchingOption = 3, End = 4 };

    // The option description that records the learner's decision for a later challenge.
    static constexpr const char* DecideNowDescription = "Decide now, choose the date";

    void SetServices(Store::App* app, GameControllers::IUserDataManager* userDataManager) {
        _app = app;
        _userDataManager = userDataManager;
    }

    // Keeps the content and publishes CreateLanguageModelEvent. Content
    // without stages removes the reader's object; a missing user data
    // manager is an error too. Both are logged; false then.
    bool InitialiseReader(const DataContainers::BranchingConversation& branchingConversation);

    void Next();
    // optionIndex counts from 0 in the array last offered; an index outside it is logged and ignored.
    void UserSelectedOption(int optionIndex);

    // The current line, or null when there is no line queue or it is empty.
    const DataContainers::DialogueData* CurrentDialogue() const;
    bool HasFinishedReading() const { return _dialogues.has_value() && _dialogues->empty(); }
    BranchState CurrentBranchState() const { return _state; }
    void ResetDialougeReader() { _dialogues.reset(); }
    bool IsFinished() const { return _finished; }

    const DataContainers::BranchingConversation& Conversation() const { return _branchingConversation; }
    // The option chosen in the current stage (none before the first choice).
    const std::optional<DataContainers::Option>& SelectedOptionBranch() const { return selectedOptionBranch; }

    Engine::EditorEvent<const DataContainers::DialogueData&>& OnDialogueChanged() { return _onDialogueChanged; }
    Engine::EditorEvent<const std::vector<DataContainers::Option>&>& OnUserReachedOptions() { return _onUserReachedOptions; }
    Engine::EditorEvent<const std::vector<DataContainers::BranchingOption>&>& OnUserReachedBranchingOptions() {
        return _onUserReachedBranchingOptions;
    }
    Engine::EditorEvent<>& OnConversationFinished() { return _onConversationFinished; }

    // The normalised English (tags removed) of every Spoken line: per stage
    // the initial lines, then per option its lines, its nested choices' lines
    // and its common lines.
    static std::vector<std::string> BuildLanguageModel(const DataContainers::BranchingConversation& conversation);

private:
    // The current run of lines is over: offer choices, start the common
    // lines, or end the stage.
    void RunFinished();
    void BeginStage();
    // Makes lines the line queue and raises DialogueChanged with the first;
    // an empty run counts as finished at once.
    void StartRun(const std::vector<DataContainers::DialogueData>& lines);
    void OfferOptions();
    void OfferBranchingOptions();

    DataContainers::BranchingConversation _branchingConversation;
    std::optional<std::deque<DataContainers::BranchElement>> _branches;
    std::optional<std::deque<DataContainers::DialogueData>> _dialogues;
    std::optional<DataContainers::Option> selectedOptionBranch;
    std::vector<DataContainers::BranchingOption> _branchingOptions;
    bool nestedOptionComplete = false;
    bool BothBranchConversationComplete = false;
    bool _finished = false;
    BranchState _state = BranchState::Start;

    Store::App* _app = nullptr;
    GameControllers::IUserDataManager* _userDataManager = nullptr;

    Engine::EditorEvent<const DataContainers::DialogueData&> _onDialogueChanged;
    Engine::EditorEvent<const std::vector<DataContainers::Option>&> _onUserReachedOptions;
    Engine::EditorEvent<const std::vector<DataContainers::BranchingOption>&> _onUserReachedBranchingOptions;
    Engine::EditorEvent<> _onConversationFinished;
};

}  // namespace Vell::ChallengeUtility
