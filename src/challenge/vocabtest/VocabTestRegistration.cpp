/*
 * Makes the vocabulary test controller available to scenes under a fixed component name, by
 * describing the members that question challenges share and then adding the mood meter and the
 * start handler to the same description.
 */
#include "challenge/vocabtest/VocabTestRegistration.h"

#include "challenge/vocabtest/VocabTestStructure.h"
#include "effects/ProgressBars.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/text/RichTextLabel.h"

namespace Vell::ChallengeUtility {

void RegisterVocabTestComponents() {
    using ChallengeControllers::QuestionChallenge;
    using ChallengeControllers::VocabTestStructure;
    auto structure = Engine::ComponentRegistry::Instance().Register<VocabTestStructure>("VocabTestStructure");
    QuestionChallenge::DescribeFields(structure)
        .Field("moodMeter", &VocabTestStructure::_moodMeter)
        .Method("OnStartClicked", &VocabTestStructure::OnStartClicked);
}

}  // namespace Vell::ChallengeUtility
