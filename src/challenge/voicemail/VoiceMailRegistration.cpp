/*
 * Makes the voice mail reader and its controller available to scenes by tying text names to their
 * members. Scene data refers to these names, so renaming one here breaks the scenes that use it,
 * while a C++ member can be renamed freely if its text stays.
 */
#include "challenge/voicemail/VoiceMailRegistration.h"

#include "challenge/voicemail/VoiceMailReader.h"
#include "challenge/voicemail/VoiceMailStructure.h"
#include "effects/ProgressBars.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/text/RichTextLabel.h"

namespace Vell::ChallengeUtility {

void RegisterVoiceMailComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    // Of the reader's three events only the finished one is exposed by name; the other two are
    // reached from code through their accessors.
    registry.Register<VoiceMailReader>("VoiceMailReader")
        .Field("voiceMail", &VoiceMailReader::_voiceMail)
        .Field("onVoiceMailFinished", &VoiceMailReader::_onVoiceMailFinished)
        .Method("Next", &VoiceMailReader::Next)
        .Method("PlayAudioButtonPressed", &VoiceMailReader::PlayAudioButtonPressed);

    using ChallengeControllers::QuestionChallenge;
    using ChallengeControllers::VoiceMailStructure;
    auto structure = registry.Register<VoiceMailStructure>("VoiceMailStructure");
    // Adds the shared question challenge members to the same description, which the chain below
    // then extends with the controller's own.
    QuestionChallenge::DescribeFields(structure)
        .Field("questionTextObject", &VoiceMailStructure::_questionTextObject)
        .Field("questionTextJPObject", &VoiceMailStructure::_questionTextJPObject)
        .Field("readingTextPanel", &VoiceMailStructure::_readingTextPanel)
        .Field("readingTextObject", &VoiceMailStructure::_readingTextObject)
        .Method("OnStartClicked", &VoiceMailStructure::OnStartClicked)
        .Method("NextBtnOnGameOverCallback", &VoiceMailStructure::NextBtnOnGameOverCallback)
        .Method("NextButtonPressed", &VoiceMailStructure::NextButtonPressed);
}

}  // namespace Vell::ChallengeUtility
