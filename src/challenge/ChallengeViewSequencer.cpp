/*
 * Prepares a challenge scene and moves it between preview, play and pause. Start subscribes to the
 * pause, resume and quit events, takes the first content source that is set, asks the bus to
 * preload its audio and fills the vocabulary list from it. OnStartClicked swaps the preview for
 * the challenge and asks the reader for its first line at the end of the frame. The button
 * components only publish events that the sequencer answers, so the two sides share just the bus.
 * The app must be injected before Start, as beginning a conversation and leaving the scene both go
 * through it.
 */
#include "challenge/ChallengeViewSequencer.h"

#include "challenge/ContentAssetLoader.h"
#include "challenge/ConversationGenerator.h"
#include "challenge/ConversationReader.h"
#include "challenge/Failure.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "services/events/Events.h"
#include "store/App.h"
#include "store/actions/NavigationActions.h"
#include "store/thunks/ChallengeActionCreators.h"

namespace Vell::ChallengeControllers {

using ChallengeUtility::ReportFailure;
using DataContainers::DialogueData;

namespace {

// Looks the bus up afresh at each call and gives null after logging, so callers have to test the
// result before publishing.
Events::EventController* BusOf(Engine::World& world) {
    auto* bus = Events::EventController::Instance(world);
    if (!bus) Engine::Log::Error("ChallengeViewSequencer: no event bus");
    return bus;
}

// A line without a recording has an empty clip name; skipping it here lets callers pass lines
// unchecked.
void Preload(Events::EventController& bus, const std::string& clip) {
    if (!clip.empty()) bus.Publish(Events::PreloadAudioEvent(clip));
}

void PreloadLines(Events::EventController& bus, const std::vector<DialogueData>& lines) {
    for (const auto& line : lines) Preload(bus, line.AudioLocation);
}

// Calls a text setter that a component of the cell registered for scene
// events (the vocabulary cell's setEnglishVocab / setJapaneseVocab).
bool CallCellSetter(Engine::GameObject& cell, const std::string& method, const std::string& text) {
    // The first component whose registered type has the method with an argument takes the text. A
    // method of that name without an argument is passed over and the search goes on. False means
    // that no component took it.
    for (const auto& component : cell.Components()) {
        const auto* info = component->TypeInfo();
        const auto* setter = info ? info->FindMethod(method) : nullptr;
        if (!setter || !setter->takesArgument) continue;
        setter->invoke(*component, Engine::Json(text));
        return true;
    }
    return false;
}

}  // namespace

void ChallengeViewSequencer::Inject(Engine::Di::Container& container) { _app = container.TryResolve<Store::App>(); }

void ChallengeViewSequencer::Start() {
    // Tested before subscribing: a scene with no content source reports the failure and gets none
    // of the subscriptions below.
    if (!_conversationGenerator && _negotiation.Empty() && _voiceMail.Empty()) {
        ReportFailure("One of Conversation Generator, Voice Mail, or Negotiation values must not be null");
        return;
    }
    auto* bus = Bus();
    if (!bus) return;
    bus->SubscribeScoped(Events::EventDelegate<Events::PauseApplicationEvent>(this, &ChallengeViewSequencer::OnPaused))
        .AddTo(Disposables());
    bus->SubscribeScoped(Events::EventDelegate<Events::QuitChallengeEvent>(this, &ChallengeViewSequencer::OnQuitChallenge))
        .AddTo(Disposables());
    bus->SubscribeScoped(Events::EventDelegate<Events::ResumeApplicationEvent>(this, &ChallengeViewSequencer::OnResume))
        .AddTo(Disposables());

    // The sources are tried by what is set, not by what loads. If the negotiation path is set but
    // its file cannot be read, nothing is preloaded or previewed, and the voice mail is not tried
    // instead.
    if (_conversationGenerator) {
        PreloadConversation();
    } else if (!_negotiation.Empty()) {
        if (auto negotiation = ChallengeUtility::LoadContentAsset<DataContainers::BranchingConversation>(_negotiation)) {
            // The negotiation controller plays level 0's audio, the only level it has.
            PreloadNegotiation(DataContainers::LevelVariant(*negotiation, 0));
            FillVocabularyPreview(negotiation->VocabLearned);
        }
    } else if (auto voiceMail = ChallengeUtility::LoadContentAsset<DataContainers::VoiceMail>(_voiceMail)) {
        PreloadVoiceMail(*voiceMail);
        FillVocabularyPreview(voiceMail->VocabLearned);
    }
}

void ChallengeViewSequencer::PreloadConversation() {
    if (!_app || !_app->Store()) {
        ReportFailure("ChallengeViewSequencer: no App with a store; the conversation cannot begin");
        return;
    }
    // The dispatch has to come before the state is read below, because the lines and vocabulary
    // are taken from the store and not from the generator's result.
    _app->Dispatch(Actions::ChallengeActionCreators::CreateBeginConversationAction(
        _conversationGenerator->GenerateConversation()));
    auto* bus = Bus();
    if (!bus) return;
    const auto& conversation = _app->Store()->GetState().CurrentConversation;
    for (const auto& line : conversation.Dialogue) {
        Preload(*bus, line.AudioLocation);
        Preload(*bus, line.BGM);
    }
    FillVocabularyPreview(conversation.VocabLearned);
}

void ChallengeViewSequencer::PreloadNegotiation(const DataContainers::BranchingConversation& negotiation) {
    auto* bus = Bus();
    if (!bus) return;
    for (const auto& branch : negotiation.Branches) {
        // Within a branch the clips are requested by depth. For options A and B that is the
        // opening lines, A's and B's replies, A's and B's common lines, then the nested choices of
        // A and of B.
        PreloadLines(*bus, branch.InitialConversation);
        for (const auto& option : branch.Options) PreloadLines(*bus, option.OptionConversation);
        for (const auto& option : branch.Options) PreloadLines(*bus, option.BothBranchCommonConversation);
        for (const auto& option : branch.Options) {
            for (const auto& choice : option.BranchingOptions) PreloadLines(*bus, choice.OptionConversation);
        }
    }
}

void ChallengeViewSequencer::PreloadVoiceMail(const DataContainers::VoiceMail& voiceMail) {
    auto* bus = Bus();
    if (!bus) return;
    // Recorded lines are played at the challenge's difficulty ("{name}_{level}").
    const int level = _app && _app->Store() ? _app->Store()->GetState().CurrentDifficultyLevel : 0;
    // An empty name stays empty so that Preload still skips it; adding the suffix would turn it
    // into a clip called "_0". At level 2 the name "greeting" becomes "greeting_2". Level 0 is
    // used when there is no store.
    auto atLevel = [level](const std::string& name) { return name.empty() ? name : name + "_" + std::to_string(level); };
    Preload(*bus, atLevel(voiceMail.OpeningDialogue.AudioLocation));
    for (const auto& question : voiceMail.Questions) Preload(*bus, atLevel(question.QuestionDescription.AudioLocation));
}

void ChallengeViewSequencer::FillVocabularyPreview(const std::vector<DialogueData>& vocabulary) {
    if (vocabulary.empty()) return;
    if (!_scrollViewContentVocab || _vocabLearnedCell.Empty()) {
        Engine::Log::Warning("ChallengeViewSequencer: no vocabulary list or cell template; the preview stays empty");
        return;
    }
    for (const auto& item : vocabulary) {
        // A cell that cannot be made costs only its own entry; the loop goes on with the next
        // word.
        Engine::GameObject* cell = GetWorld().Instantiate(_vocabLearnedCell.path, _scrollViewContentVocab);
        if (!cell) continue;  // logged by Instantiate
        // The test stops at the first setter that is missing, so without setEnglishVocab the
        // Japanese text is not tried. The cell is still placed and shown after the warning.
        if (!CallCellSetter(*cell, "setEnglishVocab", item.English) ||
            !CallCellSetter(*cell, "setJapaneseVocab", item.Japanese)) {
            Engine::Log::Warning("ChallengeViewSequencer: the vocabulary cell " + _vocabLearnedCell.path +
                                 " has no setEnglishVocab / setJapaneseVocab");
        }
        // Moving each new cell to the end keeps the list in the order of the vocabulary. Scale and
        // active state are set explicitly, so the list does not depend on how the template was
        // saved.
        cell->SetAsLastSibling();
        cell->Rect().localScale = {1, 1};
        cell->SetActive(true);
    }
}

void ChallengeViewSequencer::OnStartClicked() {
    // Both views are checked before _startPressed is set, so a press that fails here changes
    // nothing and the next one is examined afresh.
    if (!_vocabView) {
        ReportFailure("_vocabView is null");
        return;
    }
    if (!_challengeStructure) {
        ReportFailure("_challengeStructure is null");
        return;
    }
    // A second press (a double tap) would advance the reader past the first line.
    if (_startPressed) return;
    _startPressed = true;
    _vocabView->SetActive(false);
    _challengeStructure->SetActive(true);
    if (_backgroundView) {
        _backgroundView->SetActive(false);
        // BlinkLight uses _flashingLight without a test, so the check has to be made before the
        // task starts.
        if (_flashingLight) StartTask(BlinkLight(), "BlinkLight");
    }
    // The reader is optional; without one, pressing start only swaps the views.
    if (_conversationReader) StartTask(BeginFirstLine(), "BeginFirstLine");
}

// The light goes on after 0.5 s, off at 1.0 s, on at 1.5 s and so on. The loop has no exit of its
// own and runs for as long as the task does.
Engine::Task ChallengeViewSequencer::BlinkLight() {
    co_await Engine::WaitForSeconds{0.5};
    _flashingLight->SetActive(true);
    for (;;) {
        co_await Engine::WaitForSeconds{0.5};
        _flashingLight->SetActive(!_flashingLight->ActiveSelf());
    }
}

// The wait gives the components of the structure activated by the same press the rest of the frame
// to start. A reader that has no conversation yet would only report a failure on NextDialogue.
Engine::Task ChallengeViewSequencer::BeginFirstLine() {
    co_await Engine::EndOfFrame{};
    _conversationReader->NextDialogue();
}

// Only the overlay is handled here and in OnResume; ConversationStructure answers the same events
// for the clock and the audio.
void ChallengeViewSequencer::OnPaused(Events::PauseApplicationEvent&) {
    if (!_pauseView) {
        ReportFailure("_pauseView is null");
        return;
    }
    _pauseView->SetActive(true);
}

void ChallengeViewSequencer::OnResume(Events::ResumeApplicationEvent&) {
    if (!_pauseView) {
        ReportFailure("_pauseView is null");
        return;
    }
    _pauseView->SetActive(false);
}

void ChallengeViewSequencer::OnQuitChallenge(Events::QuitChallengeEvent&) {
    // Published before the app is tested, so the unload is requested even when the scene change
    // cannot be made.
    if (auto* bus = Bus()) bus->Publish(Events::UnloadDialogueAudioEvent());
    if (!_app) {
        ReportFailure("ChallengeViewSequencer: no App; cannot leave for the Start scene");
        return;
    }
    _app->Dispatch(Actions::ChangeSceneAction("Start", std::nullopt));
}

void PauseView::OnResumeClicked() {
    // The overlay does not hide itself; the sequencer's OnResume takes it down when the event
    // arrives.
    if (auto* bus = BusOf(GetWorld())) bus->Publish(Events::ResumeApplicationEvent());
}

void PauseView::OnQuitClicked() {
    if (auto* bus = BusOf(GetWorld())) bus->Publish(Events::QuitChallengeEvent());
}

void QuitButton::OnClick() {
    // This asks for a pause, not for quitting: the learner leaves from the overlay that the event
    // brings up.
    if (auto* bus = BusOf(GetWorld())) bus->Publish(Events::PauseApplicationEvent());
}

Events::EventController* ChallengeViewSequencer::Bus() const { return BusOf(GetWorld()); }

}  // namespace Vell::ChallengeControllers
