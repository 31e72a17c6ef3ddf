/*
 * Walks a branching conversation stage by stage and tells listeners which line is current, when to
 * choose and when it is over. InitialiseReader copies the conversation and publishes its speech
 * model; the first Next then opens the first stage, and later calls drop the current line. When a
 * run of lines is used up, RunFinished decides from the state what follows, and UserSelectedOption
 * starts the run of the chosen branch. Stages and lines sit in queues whose front is the current
 * one.
 */
#include "challenge/negotiation/NegotiationReader.h"

#include "challenge/Failure.h"
#include "content/utilities/StringExtensions.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/text/LineWords.h"
#include "services/events/Events.h"
#include "store/App.h"
#include "store/actions/UserDataActions.h"

namespace Vell::ChallengeUtility {

using DataContainers::DialogueData;
using DataContainers::DialogueType;

namespace {

void AddSpoken(std::vector<std::string>& model, const std::vector<DialogueData>& lines) {
    for (const auto& line : lines) {
        // Tags are for display only: the words said are those without them.
        if (line.Type == DialogueType::Spoken) {
            model.push_back(Engine::Text::NormaliseLine(StringExtensions::GetEnglishTextWithOutTags(line.English)));
        }
    }
}

}  // namespace

// Walks all options, not just one path, because the model is built before the learner chooses
// anything. Repeated lines stay in the list.
std::vector<std::string> NegotiationReader::BuildLanguageModel(const DataContainers::BranchingConversation& conversation) {
    std::vector<std::string> model;
    for (const auto& stage : conversation.Branches) {
        AddSpoken(model, stage.InitialConversation);
        for (const auto& option : stage.Options) {
            AddSpoken(model, option.OptionConversation);
            for (const auto& nested : option.BranchingOptions) AddSpoken(model, nested.OptionConversation);
            // Common lines are said too; a learner's line missing here could not be recognised.
            AddSpoken(model, option.BothBranchCommonConversation);
        }
    }
    return model;
}

// The model is published only if a branch, the user data manager and the bus are all there;
// otherwise the result is false. An empty conversation also destroys the owner.
bool NegotiationReader::InitialiseReader(const DataContainers::BranchingConversation& branchingConversation) {
    _branchingConversation = branchingConversation;
    if (_branchingConversation.Branches.empty()) {
        GetWorld().Destroy(&Owner());
        ReportFailure("No branching conversation has been specified or it has no branches");
        return false;
    }
    if (!_userDataManager) {
        ReportFailure("No UserDataManager specified");
        return false;
    }
    auto* bus = Events::EventController::Instance(GetWorld());
    if (!bus) {
        ReportFailure("NegotiationReader: no event bus; the language model was not published");
        return false;
    }
    bus->Publish(Events::CreateLanguageModelEvent(BuildLanguageModel(_branchingConversation)));
    return true;
}

void NegotiationReader::Next() {
    // Neither queue exists before the first call, so that call opens the first stage without
    // dropping a line.
    if (!_branches && !_dialogues) {
        if (_branchingConversation.Branches.empty()) {
            ReportFailure("No branching conversation has been specified or it has no branches");
            return;
        }
        _branches.emplace(_branchingConversation.Branches.begin(), _branchingConversation.Branches.end());
        BeginStage();
        return;
    }
    if (!_branches || _branches->empty()) {
        ReportFailure(
            "Trying to advance dialogue reader when no conversation are left! Either let auto progress control "
            "reading or perform a check using HasFinishedReading");
        return;
    }
    if (_dialogues && !_dialogues->empty()) _dialogues->pop_front();
    if (_dialogues && !_dialogues->empty()) {
        // A copy, since a listener may call Next and so remove the front line while the event
        // still carries it.
        const DialogueData line = _dialogues->front();
        _onDialogueChanged.Invoke(line);
        return;
    }
    // While a choice is pending the line queue is empty and a call lands here: main options stay
    // as offered, nested ones are offered again.
    RunFinished();
}

// Everything tied to the previous stage is cleared before StartRun, because an empty initial
// conversation goes straight on to RunFinished, which reads these fields.
void NegotiationReader::BeginStage() {
    _state = BranchState::Start;
    nestedOptionComplete = false;
    BothBranchConversationComplete = false;
    selectedOptionBranch.reset();
    _branchingOptions.clear();
    StartRun(_branches->front().InitialConversation);
}

void NegotiationReader::StartRun(const std::vector<DialogueData>& lines) {
    _dialogues.emplace(lines.begin(), lines.end());
    if (_dialogues->empty()) {
        RunFinished();
        return;
    }
    const DialogueData line = _dialogues->front();
    _onDialogueChanged.Invoke(line);
}

// After a chosen option's own lines come its nested choice, then its common lines, then the next
// stage; an absent piece is passed over. With two own lines, one nested line and one common line,
// the order is two lines, choice, nested line, common line, next stage.
void NegotiationReader::RunFinished() {
    switch (_state) {
        case BranchState::Start:
            OfferOptions();
            return;
        case BranchState::Response:
            if (!nestedOptionComplete && selectedOptionBranch && !selectedOptionBranch->BranchingOptions.empty()) {
                _state = BranchState::BranchingOption;
                OfferBranchingOptions();
                return;
            }
            if (!BothBranchConversationComplete && selectedOptionBranch &&
                !selectedOptionBranch->BothBranchCommonConversation.empty()) {
                // Must be set before the run: its end comes back to this case, which would
                // otherwise start the common lines again.
                BothBranchConversationComplete = true;
                StartRun(selectedOptionBranch->BothBranchCommonConversation);
                return;
            }
            _branches->pop_front();
            if (_branches->empty()) {
                _finished = true;
                _onConversationFinished.Invoke();
                return;
            }
            BeginStage();
            return;
        case BranchState::BranchingOption:
            OfferBranchingOptions();
            return;
        case BranchState::Options:
        case BranchState::End:
            return;
    }
}

void NegotiationReader::OfferOptions() {
    const std::vector<DataContainers::Option> options = _branches->front().Options;
    if (options.empty()) {
        // Nothing to choose: the stage ends with its initial lines.
        Engine::Log::Warning("NegotiationReader: a stage without options; moving on");
        // Response with both flags marked done lets RunFinished go straight to dropping the stage.
        _state = BranchState::Response;
        nestedOptionComplete = true;
        BothBranchConversationComplete = true;
        RunFinished();
        return;
    }
    // The state comes first: a listener may choose during the event, and UserSelectedOption would
    // reject that choice in the Start state.
    _state = BranchState::Options;
    _onUserReachedOptions.Invoke(options);
}

void NegotiationReader::OfferBranchingOptions() {
    const std::vector<DataContainers::BranchingOption> options = _branchingOptions;
    _onUserReachedBranchingOptions.Invoke(options);
}

void NegotiationReader::UserSelectedOption(int optionIndex) {
    if (_state == BranchState::Options) {
        const auto& options = _branches->front().Options;
        if (optionIndex < 0 || optionIndex >= static_cast<int>(options.size())) {
            Engine::Log::Error("NegotiationReader: no option " + std::to_string(optionIndex) + " of " +
                               std::to_string(options.size()));
            return;
        }
        selectedOptionBranch = options[static_cast<size_t>(optionIndex)];
        _branchingOptions = selectedOptionBranch->BranchingOptions;
        // Only this description records a decision; without an App an error is logged and the
        // conversation still goes on.
        if (selectedOptionBranch->OptionDescription == DecideNowDescription) {
            if (_app && _app->Store()) {
                _app->Dispatch(Actions::SetEpChallengeStatusAction(DataContainers::MeetingStatus::Decide_now));
            } else {
                Engine::Log::Error("NegotiationReader: no App; the decision was not recorded");
            }
        }
        // The state must change before StartRun, since an option without lines reaches RunFinished
        // at once and would get stuck in the Options case.
        _state = BranchState::Response;
        const auto lines = selectedOptionBranch->OptionConversation;
        StartRun(lines);
        return;
    }
    if (_state == BranchState::BranchingOption) {
        if (optionIndex < 0 || optionIndex >= static_cast<int>(_branchingOptions.size())) {
            Engine::Log::Error("NegotiationReader: no nested choice " + std::to_string(optionIndex) + " of " +
                               std::to_string(_branchingOptions.size()));
            return;
        }
        // Without this flag the end of the nested lines would offer the same choice again.
        nestedOptionComplete = true;
        _state = BranchState::Response;
        const auto lines = _branchingOptions[static_cast<size_t>(optionIndex)].OptionConversation;
        StartRun(lines);
        return;
    }
    Engine::Log::Warning("NegotiationReader: a choice was made while none was offered; ignored");
}

// Null before the first Next, while a choice is pending and after the end. The pointer holds only
// until the line is dropped or a new run begins.
const DialogueData* NegotiationReader::CurrentDialogue() const {
    if (!_dialogues || _dialogues->empty()) return nullptr;
    return &_dialogues->front();
}

}  // namespace Vell::ChallengeUtility
