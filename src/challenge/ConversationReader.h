#pragma once
// Holds the lines of the runtime conversation in a queue, tells its listeners
// which line is current and says when the last line is done. At
// initialisation it publishes the language model (one normalised sentence per
// Spoken line) so the speech service can prepare the recogniser.
//
// States: not started (no queue) -> reading (head line current) -> finished
// (empty queue). A conversation of n lines raises DialogueChanged n times and
// ConversationFinished once, on the (n+1)-th NextDialogue.
//
// Listener order: the scene-bound calls of onDialogueChanged (which read the
// new line from CurrentDialogue) come first, then the code listeners in the
// order added. Listeners may advance the reader again before the raising call
// returns; each gets its own copy of the line.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "content/DialogueData.h"
#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"
#include "store/State.h"

namespace Vell::ChallengeUtility {

class ConversationReader : public Engine::Component {
public:
    // Stores a copy and publishes CreateLanguageModelEvent. Does not reset
    // the queue. A conversation without lines is a configuration error: the
    // reader's object is removed and the error logged.
    void InitialiseReader(const DataContainers::RuntimeConversation& conversation);

    // Not started: builds the queue from every line and raises DialogueChanged
    // with the first. Reading: drops the head; raises ConversationFinished when
    // the queue is now empty, else DialogueChanged with the new head. Finished:
    // a logged error, nothing changes.
    void NextDialogue();

    // The head line, or none.
    std::optional<DataContainers::DialogueData> CurrentDialogue() const;
    const DataContainers::DialogueData* CurrentDialoguePtr() const;
    // True exactly when the queue exists and is empty.
    bool HasFinishedReading() const { return _dialogues.has_value() && _dialogues->empty(); }
    // Drops the queue: the next NextDialogue starts again at the first line.
    void ResetDialougeReader() { _dialogues.reset(); }

    const DataContainers::RuntimeConversation& Conversation() const { return _conversation; }

    Engine::EditorEvent<const DataContainers::DialogueData&>& OnDialogueChanged() { return _onDialogueChanged; }
    Engine::EditorEvent<>& OnConversationFinished() { return _onConversationFinished; }

    // The language model of a conversation: the normalised English text of
    // every Spoken line, in order.
    static std::vector<std::string> BuildLanguageModel(const DataContainers::RuntimeConversation& conversation);

private:
    friend void RegisterChallengeComponents();
    void RaiseDialogueChanged();

    DataContainers::RuntimeConversation _conversation;
    std::optional<std::deque<DataContainers::DialogueData>> _dialogues;
    Engine::EditorEvent<> _onDialogueChangedScene;
    Engine::EditorEvent<const DataContainers::DialogueData&> _onDialogueChanged;
    Engine::EditorEvent<> _onConversationFinished;
};

}  // namespace Vell::ChallengeUtility
