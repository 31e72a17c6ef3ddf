#pragma once
// The conversation generator of the conversation scenes: the Conversation
// asset the scene names, or its alternate when the alternate is enabled and
// the learner did not choose to decide the meeting date now in the earlier
// negotiation (the user data's meeting status is not Decide_now).
//
// A missing or unreadable asset gives an empty conversation (logged), which
// the reader then rejects.
#include "challenge/ChallengeComponents.h"
#include "challenge/ConversationGenerator.h"
#include "engine/core/FieldCodec.h"

namespace Vell::GameControllers {
class IUserDataManager;
}
namespace Vell::Engine::Di {
class Container;
}

namespace Vell::ChallengeUtility {

class ConversationFromContentAsset : public ConversationGenerator {
public:
    void Inject(Engine::Di::Container& container);
    void SetUserDataManager(GameControllers::IUserDataManager* manager) { _userDataManager = manager; }

    DataContainers::Conversation GenerateConversation() override;

private:
    friend void RegisterChallengeComponents();
    Engine::ResourcePath _conversation;
    Engine::ResourcePath _alternate_conversation;
    bool _alternateConvoEnabled = false;
    GameControllers::IUserDataManager* _userDataManager = nullptr;
};

// Plays a line's recording. Scene-bound to the reader's onDialogueChanged
// (no argument): plays the reader's current line.
class DialogueAudioReader : public Engine::Component {
public:
    void PlayDialogueAudio(const DataContainers::DialogueData& dialogue);
    void PlayCurrentDialogueAudio();

private:
    friend void RegisterChallengeComponents();
    class ConversationReader* _reader = nullptr;
};

}  // namespace Vell::ChallengeUtility
