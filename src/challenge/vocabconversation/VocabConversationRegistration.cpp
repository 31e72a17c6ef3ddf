/*
 * Enters VocabConversationStructure in the component registry under the string that names it, then
 * passes the describer it gets back to the class's own Describe, which lists the fields and
 * methods.
 */
#include "challenge/vocabconversation/VocabConversationRegistration.h"

#include "challenge/ConversationGenerator.h"
#include "challenge/questions/TOEICQuestionView.h"
#include "challenge/vocabconversation/VocabConversationStructure.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/text/RichTextLabel.h"

namespace Vell::ChallengeUtility {

void RegisterVocabConversationComponents() {
    auto d = Engine::ComponentRegistry::Instance().Register<ChallengeControllers::VocabConversationStructure>(
        "VocabConversationStructure");
    ChallengeControllers::VocabConversationStructure::Describe(d);
}

}  // namespace Vell::ChallengeUtility
