#pragma once
// Decides which authored Conversation a scene plays.
#include "content/Conversation.h"
#include "engine/core/Component.h"

namespace Vell::ChallengeUtility {

class ConversationGenerator : public Engine::Component {
public:
    virtual DataContainers::Conversation GenerateConversation() = 0;
};

}  // namespace Vell::ChallengeUtility
