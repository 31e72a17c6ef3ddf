/*
 * Steps through a conversation line by line and tells listeners about each new line and about the
 * end. InitialiseReader stores the conversation and publishes the sentences the recogniser should
 * expect, so it must run before the first NextDialogue, which builds the queue from the stored
 * lines. The head of that queue is the current line.
 */
#include "challenge/ConversationReader.h"

#include "challenge/Failure.h"
#include "engine/text/LineWords.h"
#include "engine/core/World.h"
#include "services/events/Events.h"

namespace Vell::ChallengeUtility {

using DataContainers::DialogueType;

std::vector<std::string> ConversationReader::BuildLanguageModel(const DataContainers::RuntimeConversation& conversation) {
    std::vector<std::string> model;
    for (const auto& line : conversation.Dialogue) {
        if (line.Type == DialogueType::Spoken) model.push_back(Engine::Text::NormaliseLine(line.English));
    }
    return model;
}

void ConversationReader::InitialiseReader(const DataContainers::RuntimeConversation& conversation) {
    _conversation = conversation;
    if (_conversation.Dialogue.empty()) {
        GetWorld().Destroy(&Owner());
        ReportFailure("No conversation has been specified or it has no dialogue");
        return;
    }
    auto* bus = Events::EventController::Instance(GetWorld());
    if (!bus) {
        ReportFailure("ConversationReader: no event bus; the language model was not published");
        return;
    }
    bus->Publish(Events::CreateLanguageModelEvent(BuildLanguageModel(_conversation)));
}

void ConversationReader::NextDialogue() {
    if (!_dialogues) {
        if (_conversation.Dialogue.empty()) {
            ReportFailure("No conversation has been specified or it has no dialogue");
            return;
        }
        // With lines A and B, this first call queues both and raises A, the second drops A and
        // raises B, the third drops B and raises the finish, and a fourth only reports an error.
        _dialogues.emplace(_conversation.Dialogue.begin(), _conversation.Dialogue.end());
        RaiseDialogueChanged();
        return;
    }
    if (_dialogues->empty()) {
        ReportFailure(
            "Trying to advance dialogue reader when no conversation are left! Either let auto progress control "
            "reading or perform a check using HasFinishedReading");
        return;
    }
    _dialogues->pop_front();
    if (_dialogues->empty()) {
        // The queue stays in place although it is empty, which is how finished differs from not
        // started.
        _onConversationFinished.Invoke();
        return;
    }
    RaiseDialogueChanged();
}

void ConversationReader::RaiseDialogueChanged() {
    // A copy: a listener that advances the reader drops the queue's head.
    const DataContainers::DialogueData line = _dialogues->front();
    _onDialogueChangedScene.Invoke();
    _onDialogueChanged.Invoke(line);
}

std::optional<DataContainers::DialogueData> ConversationReader::CurrentDialogue() const {
    if (const auto* line = CurrentDialoguePtr()) return *line;
    return std::nullopt;
}

const DataContainers::DialogueData* ConversationReader::CurrentDialoguePtr() const {
    // The pointer refers to the queue's own head and dies with the next NextDialogue or reset;
    // copy the line to keep it.
    if (!_dialogues || _dialogues->empty()) return nullptr;
    return &_dialogues->front();
}

}  // namespace Vell::ChallengeUtility
