/*
 * Chooses and loads the conversation that a scene plays, and plays the recording of a dialogue
 * line. The generator picks one of two asset paths by the learner's meeting status, so the user
 * data manager must be injected first; a failure ends in an empty conversation. The audio part
 * takes its line from the reader and hands the clip name to the event bus.
 */
#include "challenge/ConversationFromContentAsset.h"

#include "challenge/ContentAssetLoader.h"
#include "challenge/ConversationReader.h"
#include "challenge/Failure.h"
#include "engine/di/Container.h"
#include "services/events/Events.h"
#include "persistence/IUserDataManager.h"

namespace Vell::ChallengeUtility {

void ConversationFromContentAsset::Inject(Engine::Di::Container& container) {
    _userDataManager = container.TryResolve<GameControllers::IUserDataManager>();
}

DataContainers::Conversation ConversationFromContentAsset::GenerateConversation() {
    if (!_userDataManager) {
        ReportFailure("No UserDataManager specified");
        return {};
    }
    const auto status = _userDataManager->EP_ChallengeStatus();
    const bool alternate = _alternateConvoEnabled && status != DataContainers::MeetingStatus::Decide_now;
    const Engine::ResourcePath& path = alternate ? _alternate_conversation : _conversation;
    // An unset path is reported here because the loader returns nothing for it without logging.
    if (path.Empty()) {
        ReportFailure(alternate ? "ConversationFromContentAsset: no alternate conversation set"
                                : "ConversationFromContentAsset: no conversation set");
        return {};
    }
    return LoadContentAsset<DataContainers::Conversation>(path).value_or(DataContainers::Conversation{});
}

void DialogueAudioReader::PlayDialogueAudio(const DataContainers::DialogueData& dialogue) {
    if (auto* bus = Events::EventController::Instance(GetWorld())) bus->Publish(Events::PlayAudioEvent(dialogue.AudioLocation));
}

void DialogueAudioReader::PlayCurrentDialogueAudio() {
    // A reader set by the scene wins over one on the same object; with neither, or with no current
    // line, nothing is played.
    ConversationReader* reader = _reader ? _reader : Owner().GetComponent<ConversationReader>();
    if (!reader || !reader->CurrentDialoguePtr()) return;
    PlayDialogueAudio(*reader->CurrentDialoguePtr());
}

}  // namespace Vell::ChallengeUtility
