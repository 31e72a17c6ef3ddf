// Index: services and start-up; line listeners; images and frame animation;
// audio end; talk press and release; choices; force answer, listen-only;
// pass, fail, stop; pause, resume, quit; destruction; helpers.
#include "challenge/negotiation/NegotiationStructure.h"

#include <numeric>

#include "challenge/ContentAssetLoader.h"
#include "challenge/DialogueSpeaker.h"
#include "challenge/Failure.h"
#include "challenge/MoodController.h"
#include "challenge/negotiation/NegotiationReader.h"
#include "content/utilities/StringExtensions.h"
#include "effects/OptionButton.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "persistence/GameDataManager.h"
#include "persistence/IUserDataManager.h"
#include "services/events/Events.h"
#include "store/App.h"
#include "store/actions/AnalyticsActions.h"
#include "store/thunks/UserDataActionCreators.h"

namespace Vell::ChallengeControllers {

using ChallengeUtility::ReportFailure;
using ChallengeUtility::StringExtensions;
using DataContainers::DialogueData;
using DataContainers::DialogueType;
using Engine::Color;

namespace {

// The parse result is dereferenced unchecked, so these literals must stay valid hex colours.
const Color DimColor = *Color::FromHex("#A0A0A0");
const Color CorrectReviewColor = *Color::FromHex("#008000");

// TalkPreparation also waits this long before it redraws the bubble, so changing the fade changes
// that delay with it.
constexpr float KeyWordFadeSeconds = 0.3f;
constexpr float FirstWordFlashSeconds = 1.0f;
constexpr double FrameSeconds = 0.5;
constexpr double LastReportsTimeoutSeconds = 3.0;

// Logs and returns null when the world has no bus, so a caller has to test the result before
// publishing or subscribing.
Events::EventController* BusOf(Engine::World& world) {
    auto* bus = Events::EventController::Instance(world);
    if (!bus) Engine::Log::Error("NegotiationStructure: no event bus");
    return bus;
}

// Every line of the content in the order the images are preloaded.
template <class Visit>
void ForEachLine(const DataContainers::BranchingConversation& content, Visit visit) {
    for (const auto& stage : content.Branches) {
        for (const auto& line : stage.InitialConversation) visit(line);
        for (const auto& option : stage.Options) for (const auto& line : option.OptionConversation) visit(line);
        for (const auto& option : stage.Options) for (const auto& line : option.BothBranchCommonConversation) visit(line);
        // Nested choices' lines come after the common lines here, although the reader plays them
        // before. The difference does no harm to PreloadImages, which stores one path per image
        // name whatever the order.
        for (const auto& option : stage.Options) {
            for (const auto& nested : option.BranchingOptions) for (const auto& line : nested.OptionConversation) visit(line);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- services

void NegotiationStructure::Inject(Engine::Di::Container& container) {
    // Set whether or not each service was found, so FindCollaborators does not ask the container
    // again. It then checks the services it cannot do without and reports the first one missing.
    _injected = true;
    _app = container.TryResolve<Store::App>();
    _userDataManager = container.TryResolve<GameControllers::IUserDataManager>();
    _preferences = container.TryResolve<Engine::Preferences>();
    _backend = container.TryResolve<Backend::IBackendClient>();
    _injectedGameDataManager = container.TryResolve<GameControllers::GameDataManager>();
}

void NegotiationStructure::SetServices(Store::App* app, GameControllers::IUserDataManager* userDataManager,
                                       Engine::Preferences* preferences, Backend::IBackendClient* backend) {
    // Marks the services as supplied, which keeps FindCollaborators from replacing them with the
    // container's. No GameDataManager is passed this way, so without an earlier Inject one has to
    // be found on the scene object.
    _injected = true;
    _app = app;
    _userDataManager = userDataManager;
    _preferences = preferences;
    _backend = backend;
}

// ---------------------------------------------------------------- start-up

bool NegotiationStructure::FindCollaborators() {
    if (!_injected) {
        if (auto* container = GetWorld().Services().TryGet<Engine::Di::Container>()) Inject(*container);
    }
    // The manager on the scene object wins; the injected one is the fallback when the object or
    // its component is absent.
    Engine::GameObject* gameDataObject = GetWorld().Find("GameDataManager", true);
    _gameDataManager = gameDataObject ? gameDataObject->GetComponent<GameControllers::GameDataManager>() : nullptr;
    if (!_gameDataManager) _gameDataManager = _injectedGameDataManager;
    if (!_gameDataManager) {
        ReportFailure("No GameDataManager specified");
        return false;
    }
    if (!_userDataManager) {
        ReportFailure("No UserDataManager specified");
        return false;
    }
    // Just the presence of the controller is checked and no pointer is kept, since this class
    // reaches the speech side through bus events and the DialogueSpeaker.
    Engine::GameObject* speechObject = GetWorld().Find("SpeechController", true);
    if (!speechObject || !speechObject->GetComponentByTypeName("SpeechController")) {
        ReportFailure("No SpeechController specified");
        return false;
    }
    if (!_app || !_app->Store()) {
        ReportFailure("NegotiationStructure: no App with a store");
        return false;
    }
    _bubble = _speechBubble ? _speechBubble->GetComponent<ChallengeUtility::ISpeechBubble>() : nullptr;
    if (!_bubble) {
        ReportFailure("Speech bubble was not set");
        return false;
    }
    _speaker = Owner().GetComponent<ChallengeUtility::DialogueSpeaker>();
    _reader = Owner().GetComponent<ChallengeUtility::NegotiationReader>();
    _mood = Owner().GetComponent<ChallengeUtility::MoodController>();
    if (!_speaker || !_reader || !_mood) {
        ReportFailure("NegotiationStructure: a DialogueSpeaker, NegotiationReader and MoodController must be beside it");
        return false;
    }
    _highlighter = _wordHighlighter ? _wordHighlighter->GetComponent<ChallengeUtility::IWordHighlighter>() : nullptr;
    if (!_highlighter) {
        ReportFailure("NegotiationStructure: _wordHighlighter is not set");
        return false;
    }
    // Optional, unlike the highlighter above: its absence is not a failure, and each use tests for
    // null.
    _readingHighlighter = _animatedWordHighlighter
                              ? _animatedWordHighlighter->GetComponent<ChallengeUtility::IReadingHighlighter>()
                              : nullptr;
    if (!_optionsView) {
        ReportFailure("NegotiationStructure: _optionsView is not set");
        return false;
    }
    auto content = ChallengeUtility::LoadContentAsset<DataContainers::BranchingConversation>(_conversation);
    if (!content) {
        ReportFailure("No branching conversation has been specified or it has no branches");
        return false;
    }
    // The built model audio is per level ("{0}_{1}"); a negotiation has one level.
    _content = DataContainers::LevelVariant(*content, 0);
    return true;
}

// Every early return leaves _startedUp false, and the button and audio handlers test that flag, so
// a failed start-up leaves them inert. Listeners are attached before the first Next because the
// reader calls them synchronously; attached later, they would miss the first line or choice.
void NegotiationStructure::Start() {
    _correctWordsPercentages.clear();
    if (!FindCollaborators()) return;

    _mood->OnLowMood().AddListener([this] { ChallengeFailed(); }).AddTo(Disposables());
    _textAnimations = _highlighter->CreateAnimationContainer(*this);
    if (_textAnimations) {
        _wordSpokenAnimator = _highlighter->CreateWordSpokenAnimator(*_textAnimations, *this, _highlighter->HighlightColor(),
                                                                     DimColor, _highlighter->IncorrectWordColor(),
                                                                     CorrectReviewColor);
    }
    if (!_textAnimations || !_wordSpokenAnimator) {
        ReportFailure("NegotiationStructure: the word highlighter made no text animations");
        return;
    }

    _gameDataManager->SetVocabLearnedList(_content.VocabLearned);
    _gameDataManager->SetSkillsLearnedList(_content.SkillLearned);

    _reader->OnConversationFinished().AddListener([this] { ChallengeCompleted(); }).AddTo(Disposables());
    _reader->OnUserReachedOptions()
        .AddListener([this](const std::vector<DataContainers::Option>& options) { ShowChoices(options); })
        .AddTo(Disposables());
    _reader->OnUserReachedBranchingOptions()
        .AddListener([this](const std::vector<DataContainers::BranchingOption>& options) { ShowChoices(options); })
        .AddTo(Disposables());
    AddLineListeners();

    if (_forceAnswerButton) {
        if (auto* button = _forceAnswerButton->GetComponent<Engine::Button>()) {
            button->OnClick().AddListener([this] { ForceButtonPressed(); }).AddTo(Disposables());
        }
    }
    // Both listeners record the word index in the conversation kept by the game data manager, but
    // just a correct word is also animated.
    _speaker->OnCorrectWordSpokeIndex()
        .AddListener([this](int k) {
            _wordSpokenAnimator->OnCorrectWordSpoken(k);
            _gameDataManager->addCorrectWordIndexToConversation(k);
        })
        .AddTo(Disposables());
    _speaker->OnIncorrectWordSpokeIndex()
        .AddListener([this](int k) { _gameDataManager->addIncorrectWordIndexToConversation(k); })
        .AddTo(Disposables());

    // Published before InitialiseReader, which publishes the language model event, so the speech
    // engine is told to start before it is given a model.
    Publish(Events::InitialiseSpeechEngineEvent());
    _reader->SetServices(_app, _userDataManager);
    if (!_reader->InitialiseReader(_content)) return;
    // The image paths must be gathered before the first Next, since ReaderDialogueChanged looks
    // them up as soon as a line arrives.
    PreloadImages();
    SubscribeToBus();
    // Set before the first Next because that call can play a line whose audio ends at once;
    // OnAudioFinishedPlaying would ignore that end while the flag is false, and the conversation
    // would stay on the line.
    _startedUp = true;

    SetActive(_speechBubble, true);
    SetActive(_moodMeter, true);
    _reader->Next();
}

// The subscriptions fall into two groups. Those in _audioSubscriptions are dropped when the
// challenge is passed, failed or quit, so late audio or speech events cannot move the reader.
// Pause, resume and quit go to Disposables() and are still handled after a pass or fail.
void NegotiationStructure::SubscribeToBus() {
    auto* bus = Bus();
    if (!bus) return;
    using Events::EventDelegate;
    using Self = NegotiationStructure;
    bus->SubscribeScoped(EventDelegate<Events::AudioFinishedPlayingEvent>(this, &Self::OnAudioFinishedPlaying)).AddTo(_audioSubscriptions);
    bus->SubscribeScoped(EventDelegate<Events::FinishedSpeakingEvent>(this, &Self::OnFinishedSpeakingEvent)).AddTo(_audioSubscriptions);
    bus->SubscribeScoped(EventDelegate<Events::SpeechReportsDeliveredEvent>(this, &Self::OnSpeechReportsDelivered)).AddTo(_audioSubscriptions);
    bus->SubscribeScoped(EventDelegate<Events::HeardRealtimeSpeechEvent>(this, &Self::OnHeardRealtimeSpeech)).AddTo(_audioSubscriptions);
    bus->SubscribeScoped(EventDelegate<Events::PauseApplicationEvent>(this, &Self::OnPaused)).AddTo(Disposables());
    bus->SubscribeScoped(EventDelegate<Events::ResumeApplicationEvent>(this, &Self::OnResumed)).AddTo(Disposables());
    bus->SubscribeScoped(EventDelegate<Events::QuitChallengeEvent>(this, &Self::OnQuitChallenge)).AddTo(Disposables());
}

// ---------------------------------------------------------------- line listeners

void NegotiationStructure::AddLineListeners() {
    // The order matters: OnLineChanged draws the text and starts the audio, then
    // ReaderDialogueChanged stages images and controls on top. The second listener keeps its own
    // handle so that CantSpeakNow can remove it alone.
    _reader->OnDialogueChanged().AddListener([this](const DialogueData& line) { OnLineChanged(line); }).AddTo(Disposables());
    _readerDialogueChanged =
        _reader->OnDialogueChanged().AddListener([this](const DialogueData& line) { ReaderDialogueChanged(line); });
}

// Listeners (a) to (f), in this order.
void NegotiationStructure::OnLineChanged(const DialogueData& line) {
    // The line is recorded first because the word indexes added later are passed without saying
    // which line they belong to.
    _gameDataManager->addDialogueToConversation(line);
    // Effects of the previous line are stopped before the bubble shows the new text, so they do
    // not carry on over its words.
    if (_readingHighlighter) _readingHighlighter->StopAnimating();
    _wordSpokenAnimator->Stop();
    _textAnimations->StopAllAnimations();
    _highlighter->StopAllAnimations();
    _bubble->DisplayDialogue(line, nullptr, false);
    // A Spoken line is not given to the speaker here; talkButtonTouchBegin does that when the
    // learner presses talk. In listen-only mode a Spoken line is played like a Read one.
    if (line.Type == DialogueType::Read) _speaker->SetDialouge(line);
    if (_cantPlayNow || line.Type == DialogueType::Read) PlayLine(line);
}

// The audio service keeps a few lines loaded in the order they were preloaded,
// which a branch does not follow: each line is loaded just before it plays.
float NegotiationStructure::PlayLine(const DialogueData& line) {
    // Without an audio location nothing is unloaded or loaded, but the play event below is still
    // published.
    if (!line.AudioLocation.empty()) {
        Publish(Events::UnloadDialogueAudioEvent());
        Publish(Events::PreloadAudioEvent(line.AudioLocation));
    }
    // Set before publishing, because the audio's end can arrive inside Publish and clears the
    // flag. Setting it afterwards would mark an ended line as still playing, and OnResumed would
    // try to continue it.
    _lineAudioPlaying = true;
    Events::PlayAudioEvent play(line.AudioLocation);
    if (auto* bus = Bus()) bus->Publish(play);  // the audio service writes the clip's length into it
    return play.AudioLength();
}

// Listener (g): stage the line and ready the controls.
void NegotiationStructure::ReaderDialogueChanged(const DialogueData& line) {
    // A line whose audio could not play has already been left (the audio's end
    // came inside listener (f)): the line current now was staged in its turn.
    const DialogueData* current = CurrentLine();
    // Compared by content, not address, because listeners receive their own copy of the line.
    if (!current || !(*current == line)) return;
    // A line that names no background or character leaves the previous image in place. A name
    // without a known image maps to an empty path, which makes ShowImage disable the layer's
    // image.
    if (!line.backgroundAssets.empty()) ShowImage(_bgLayerObject, _preloadedBackgrounds[line.backgroundAssets]);
    if (!line.characterAssets.empty()) ShowImage(_characterLayerObject, _preloadedCharacterAssets[line.characterAssets]);
    // A Read line animates at once and hides the talk controls. A Spoken line shows the controls,
    // and its frames wait until TalkPreparation runs.
    if (line.Type == DialogueType::Read) {
        StopFrameAnimation();
        if (!line.animationLayerAssets.empty()) RestartFrameAnimation();
        SetActive(_talkButton, false);
        SetActive(_forceAnswerButton, false);
        return;
    }
    SetActive(_talkButton, true);
    SetActive(_forceAnswerButton, true);
    // Indexes are taken from the English text without tags, exactly as in TalkPreparation, so the
    // words highlighted here are the ones blanked when talk is pressed.
    const auto keyWords = StringExtensions::GetKeyWordIndexes(StringExtensions::GetEnglishTextWithOutTags(line.English),
                                                              _content.BlankWords);
    for (int k : keyWords) _textAnimations->FadeWordColor(k, _highlighter->HighlightColor(), KeyWordFadeSeconds);
    // The first word flashes whether or not it is a key word, after the key word fades have been
    // started.
    _textAnimations->FlashWordColor(0, Color::Black(), _highlighter->HighlightColor(), FirstWordFlashSeconds);
}

// ---------------------------------------------------------------- images and frame animation

void NegotiationStructure::PreloadImages() {
    // A name missing from the image list gives an empty path. That is stored too, so the name is
    // not looked up again for later lines.
    auto lookup = [this](const std::string& name) {
        const auto* image = DataContainers::FindImage(_content.ImageReferenceList, name);
        return image ? image->Path : std::string();
    };
    // Builds three maps from image name to path, one per layer. A name used by several lines is
    // looked up once, on its first appearance.
    ForEachLine(_content, [&](const DialogueData& line) {
        if (!line.backgroundAssets.empty() && !_preloadedBackgrounds.contains(line.backgroundAssets)) {
            _preloadedBackgrounds[line.backgroundAssets] = lookup(line.backgroundAssets);
        }
        if (!line.characterAssets.empty() && !_preloadedCharacterAssets.contains(line.characterAssets)) {
            _preloadedCharacterAssets[line.characterAssets] = lookup(line.characterAssets);
        }
        for (const auto& frame : line.animationLayerAssets) {
            if (!_preloadedAnimationLayerAssets.contains(frame)) _preloadedAnimationLayerAssets[frame] = lookup(frame);
        }
    });
}

void NegotiationStructure::RestartFrameAnimation() {
    // Stopping the old task first keeps two loops from writing frames to the same layer in turn.
    StopFrameAnimation();
    _frameTask = StartTask(RunAnimation(), "RunAnimation");
}

void NegotiationStructure::StopFrameAnimation() {
    if (_frameTask.IsRunning()) _frameTask.Stop();
}

// Repeats the current line's frames until there is no line or the line has none. With three frames
// of 0.5 seconds, one round takes 1.5 seconds. The line is read again at the start of each round,
// so a changed line is noticed there and not in the middle of a round.
Engine::Task NegotiationStructure::RunAnimation() {
    SetActive(_animLayerObject, true);
    for (;;) {
        const DialogueData* line = CurrentLine();
        // This exit also prevents a loop that never suspends: with no frames the inner loop would
        // reach no co_await and the coroutine would spin forever.
        if (!line || line->animationLayerAssets.empty()) co_return;
        // Copied because the reader may drop the line while the task is suspended between frames.
        const std::vector<std::string> frames = line->animationLayerAssets;
        for (const auto& frame : frames) {
            ShowImage(_animLayerObject, _preloadedAnimationLayerAssets[frame]);
            co_await Engine::WaitForSeconds{FrameSeconds};
        }
    }
}

// ---------------------------------------------------------------- audio end

void NegotiationStructure::OnAudioFinishedPlaying(Events::AudioFinishedPlayingEvent&) {
    // Cleared before the checks below, so that resuming from pause does not replay audio that has
    // ended, even when the conversation stays where it is.
    _lineAudioPlaying = false;
    const DialogueData* line = CurrentLine();
    if (!line || !_startedUp || _passed || _failed) return;
    // While a Spoken line waits for the learner, an audio end does not move on; the scored release
    // in OnFinishedSpeakingEvent does. Read lines, and all lines in listen-only mode, advance
    // here.
    if (_cantPlayNow || line->Type == DialogueType::Read) {
        StopFrameAnimation();
        SetActive(_animLayerObject, false);
        _reader->Next();
    }
}

// ---------------------------------------------------------------- talk

void NegotiationStructure::talkButtonTouchBegin() {
    // A press is refused while another is in progress or while the last release still waits for
    // its speech reports, so two attempts cannot be scored as one.
    if (!_startedUp || _passed || _failed || _cantPlayNow || _awaitingReports || _talking) return;
    const DialogueData* line = CurrentLine();
    if (!line || line->Type != DialogueType::Spoken) {
        Engine::Log::Warning("NegotiationStructure: talk pressed with no line to say");
        return;
    }
    // talkButtonTouchEnded acts only on a press that got this far, so the release of a refused
    // press is ignored.
    _talking = true;
    _speaker->SetDialouge(*line);
    TalkBtnCallback();
    Publish(Events::PlayAudioEvent("Audio/SFX/AudioFX_ID7"));
}

void NegotiationStructure::TalkBtnCallback() {
    // Can also be called by its registered name without a press, so it makes its own check for a
    // line, which TalkPreparation dereferences.
    if (!_startedUp || !CurrentLine()) return;
    if (_talkTask.IsRunning()) _talkTask.Stop();
    _talkTask = StartTask(TalkPreparation(), "TalkPreparation");
}

Engine::Task NegotiationStructure::TalkPreparation() {
    // The line and the blank words are copied because the reader may move on during the wait
    // below.
    const DialogueData line = *CurrentLine();
    const std::vector<std::string> blankWords = _content.BlankWords;
    _textAnimations->StopAllAnimations();
    const auto keyWords =
        StringExtensions::GetKeyWordIndexes(StringExtensions::GetEnglishTextWithOutTags(line.English), blankWords);
    // On the second level the key words fade to full transparency, otherwise to black.
    const Color blankColor = _gameDataManager->SecondLevel() ? Color::Clear() : Color::Black();
    for (int k : keyWords) _textAnimations->FadeWordColor(k, blankColor, KeyWordFadeSeconds);
    // The wait equals the fade, so the bubble is redrawn with its blanks once the words have
    // faded. A release within these 0.3 seconds stops the task, and the redraw and the key word
    // information are skipped.
    co_await Engine::WaitForSeconds{KeyWordFadeSeconds};
    if (!line.animationLayerAssets.empty()) RestartFrameAnimation();
    _bubble->DisplayDialogue(line, &blankWords, _gameDataManager->SecondLevel());
    _wordSpokenAnimator->SetKeyWordInfo(keyWords);
}

// Ends the press and hides the controls, then scores the line by one of two routes: at once when
// no more speech reports are due, or after OnSpeechReportsDelivered or the timeout in
// AwaitLastReports, whichever comes first.
void NegotiationStructure::talkButtonTouchEnded() {
    if (!_talking || _passed || _failed) return;
    _talking = false;
    if (_talkTask.IsRunning()) _talkTask.Stop();
    SetActive(_talkButton, false);
    SetActive(_forceAnswerButton, false);
    // A named event published directly on the bus, because its handler writes into it whether
    // reports will follow; the Publish helper takes a temporary whose answer could not be read.
    Events::StopListeningEvent stop;
    if (auto* bus = Bus()) bus->Publish(stop);
    if (stop.ReportsFollow()) {
        _awaitingReports = true;
        _reportsTask = StartTask(AwaitLastReports(), "AwaitLastReports");
        return;
    }
    FinishSpeaking();
}

void NegotiationStructure::OnSpeechReportsDelivered(Events::SpeechReportsDeliveredEvent&) {
    // The flag is cleared by whichever comes first, the reports or the timeout, so the line is
    // scored once. Reports arriving after the timeout find it false and are ignored.
    if (!_awaitingReports) return;
    _awaitingReports = false;
    if (_reportsTask.IsRunning()) _reportsTask.Stop();
    FinishSpeaking();
}

Engine::Task NegotiationStructure::AwaitLastReports() {
    co_await Engine::WaitForSeconds{LastReportsTimeoutSeconds};
    // Checked again after the wait, as the reports may have been handled in the meantime.
    if (!_awaitingReports) co_return;
    _awaitingReports = false;
    Engine::Log::Warning("NegotiationStructure: the speech service did not finish its reports; the line is scored with those heard");
    FinishSpeaking();
}

void NegotiationStructure::FinishSpeaking() {
    // Must be set before publishing: OnFinishedSpeakingEvent skips an event that arrives without
    // it.
    _releasePending = true;
    Publish(Events::FinishedSpeakingEvent(""));
}

// Scores the line released last; the event published by anyone else is not a release.
void NegotiationStructure::OnFinishedSpeakingEvent(Events::FinishedSpeakingEvent&) {
    if (!_releasePending) return;
    _releasePending = false;
    if (!_startedUp || _passed || _failed) return;
    const float percentage = _speaker->getCorrectWordsSpokenPercentage();
    // Stored before the mood changes, because a low mood ends the challenge inside UpdateMood and
    // ChallengeFailed sends the mean. With 100 and 50 stored and a last line of 0, the mean sent
    // is 50, not 75.
    _correctWordsPercentages.push_back(percentage);
    Engine::Log::Info("++Mood on Finish Speaking");
    _mood->UpdateMood(percentage);
    // The mood update has just ended the challenge, so the reader must not move on.
    if (_failed) return;
    const DialogueData* line = CurrentLine();
    auto* meter = _mood->Meter();
    // A missing meter counts as not failed. Next is called for a Spoken line alone, since a Read
    // line advances when its audio ends.
    if (line && line->Type == DialogueType::Spoken && !(meter && meter->checkIfChallengeFailed())) {
        _reader->Next();
        Engine::Log::Info("Calling Reader's Next");
        return;
    }
    Engine::Log::Info("Stopping Sound");
    Publish(Events::StopListeningEvent());
}

void NegotiationStructure::OnHeardRealtimeSpeech(Events::HeardRealtimeSpeechEvent& e) {
    if (_bubble) _bubble->SetRealtimeSpeechResult(e.speechText());
}

// ---------------------------------------------------------------- choices

template <class Choice>
void NegotiationStructure::ShowChoices(const std::vector<Choice>& choices) {
    // Serves both options and nested choices; a choice type needs just OptionDescription and
    // MoodPoints. Calling it again replaces the buttons, which matters because the reader offers
    // the same choices again when Next comes while it is waiting.
    if (_passed || _failed) return;
    SetActive(_speechBubble, false);
    SetActive(_talkButton, false);
    SetActive(_forceAnswerButton, false);
    RemoveChoiceButtons();
    for (size_t i = 0; i < choices.size(); ++i) {
        Engine::GameObject* copy = GetWorld().Instantiate(_choiceButtonTemplate.path, _optionsView);
        if (!copy) {
            ReportFailure("NegotiationStructure: the choice button template " + _choiceButtonTemplate.path + " could not be made");
            return;
        }
        // Names count from 1 while indexes count from 0: the first button's name ends in 1, yet it
        // reports index 0, which is what UserSelectedOption expects.
        copy->SetName(std::string(ChoiceButtonPrefix) + std::to_string(i + 1));
        copy->Rect().localScale = {1, 1};
        copy->SetAsLastSibling();
        auto* option = copy->GetComponent<UI::OptionButton>();
        if (!option) {
            ReportFailure("NegotiationStructure: the choice button template has no OptionButton");
            return;
        }
        const int index = static_cast<int>(i);
        option->OnOptionButtonPressed = [this](int pressed, const DataContainers::Question&, Engine::GameObject*) {
            OptionButtonPressed(pressed);
        };
        if (auto* label = option->OptionMesh()) label->SetText(choices[i].OptionDescription);
        option->SetButtonIndex(index);
        copy->SetActive(true);
        buttons.push_back(copy);
        // Kept in step with buttons, one entry for each, so the pressed index finds its points.
        _choiceMoodPoints.push_back(choices[i].MoodPoints);
    }
    SetActive(_optionsView, true);
    Publish(Events::StopListeningEvent());
}

void NegotiationStructure::RemoveChoiceButtons() {
    for (Engine::GameObject* button : buttons) {
        // Disabled, not unbound: the press being handled may be this button's own.
        if (auto* option = button->GetComponent<UI::OptionButton>()) option->Disable();
        GetWorld().Destroy(button);
    }
    // Both lists are emptied together. A late press then fails the range check in
    // OptionButtonPressed, since no index is below a size of 0.
    buttons.clear();
    _choiceMoodPoints.clear();
}

void NegotiationStructure::OptionButtonPressed(int index) {
    if (_passed || _failed || index < 0 || index >= static_cast<int>(buttons.size())) return;
    // Read before RemoveChoiceButtons empties the list.
    const int points = _choiceMoodPoints[static_cast<size_t>(index)];
    SetActive(_optionsView, false);
    RemoveChoiceButtons();
    // The mood is applied before the reader is told, so a choice that loses the challenge does not
    // start its response lines.
    ApplyChoiceMood(points);
    if (_failed) return;
    // The bubble is shown before the reader moves on and the reader is called last, because it may
    // offer nested choices within that call. ShowChoices then hides the bubble and makes new
    // buttons, which nothing after it may undo.
    SetActive(_speechBubble, true);
    _reader->UserSelectedOption(index);
}

// Each point is one mood step, up or down, as a line said right or wrong would take.
void NegotiationStructure::ApplyChoiceMood(int points) {
    // For example, -2 gives two updates of 0 and 3 gives three updates of 100, while 0 leaves the
    // mood alone. The loop stops early once a step has failed the challenge.
    for (int step = 0; step < std::abs(points) && !_failed; ++step) _mood->UpdateMood(points > 0 ? 100.0f : 0.0f);
}

// ---------------------------------------------------------------- force answer, listen-only, Next

void NegotiationStructure::ForceButtonPressed() {
    if (!_startedUp || _cantPlayNow) return;
    _speaker->ForceAnswer();
}

void NegotiationStructure::NextBtnCallback() {
    if (!_startedUp || _passed || _failed) return;
    _reader->Next();
    SetActive(_nextButtonGO, false);
}

void NegotiationStructure::BeginButtonPressed() {
    if (!_startedUp || _passed || _failed) return;
    _reader->Next();
}

// Switches to listen-only, and nothing in this class switches back. From here OnLineChanged plays
// Spoken lines as well, and the end of their audio advances the reader.
void NegotiationStructure::CantSpeakNow() {
    if (!_startedUp || _cantPlayNow || _passed || _failed) return;
    _cantPlayNow = true;
    // Removes ReaderDialogueChanged, which would otherwise show the talk controls again at the
    // next Spoken line.
    _readerDialogueChanged.Dispose();
    _speaker->StopListening();
    if (_talkTask.IsRunning()) _talkTask.Stop();
    _talking = false;
    SetActive(_talkButton, false);
    SetActive(_forceAnswerButton, false);
    const DialogueData* line = CurrentLine();
    // A Read line is already being played and moves on when it ends, and a waiting choice has no
    // current line. A Spoken line was waiting for speech, so it has to be played now.
    if (!line || line->Type != DialogueType::Spoken) return;
    _textAnimations->StopAllAnimations();
    // The clip's length sets the duration of the reading highlight.
    const float length = PlayLine(*line);
    if (_readingHighlighter) _readingHighlighter->BeginAnimation(length);
}

// ---------------------------------------------------------------- pass, fail, stop

void NegotiationStructure::ChallengeCompleted() {
    if (_passed || _failed) return;
    // Set first, so that anything called from here on finds the challenge over. Pass and fail
    // exclude each other: whichever comes first makes the other return at once.
    _passed = true;
    StopFrameAnimation();
    SendWordsSpokenAnalytics();
    SetActive(_moodMeter, false);
    SetActive(_talkButton, false);
    SetActive(_forceAnswerButton, false);
    SetActive(_speechBubble, false);

    const std::string levelId = _gameDataManager->CurrentLevelID().value_or("");
    Engine::Log::Info("Challenge completed, CurrentLevelID: " + levelId);
    const auto& state = _app->Store()->GetState();
    _app->Dispatch(Actions::UserDataActionCreators::CreateCompleteChallengeAction(state.SelectedChallenge, 1, _backend));
    _userDataManager->addDataToVocabLearnedList(_content.VocabLearned);
    _userDataManager->AddNewSkills(_content.SkillLearned);
    _userDataManager->SetMostRecentlyCompletedChallenge(_gameDataManager->CurrentLevelID());

    Publish(Events::StopListeningEvent());
    Publish(Events::ShutdownSpeechEngineEvent());
    Publish(Events::UnloadDialogueAudioEvent());
    Publish(Events::StopAudioEvent(_menuBGM));
    _onChallengeComplete.Invoke();
    _audioSubscriptions.DisposeAll();
}

// Reached from the mood controller's low mood event. The _failed flag is set before anything else
// because ApplyChoiceMood, OptionButtonPressed and OnFinishedSpeakingEvent test it right after
// UpdateMood returns.
void NegotiationStructure::ChallengeFailed() {
    if (_failed || _passed || !_startedUp) return;
    _failed = true;
    Engine::Log::Info("Challenge failed, CurrentLevelID: " + _gameDataManager->CurrentLevelID().value_or(""));
    SendWordsSpokenAnalytics();
    Publish(Events::PlayAudioEvent("Audio/SFX/AudioFX_ID4"));
    Publish(Events::StopListeningEvent());
    Publish(Events::ShutdownSpeechEngineEvent());
    StopFrameAnimation();
    if (_talkTask.IsRunning()) _talkTask.Stop();
    // Also empties the button list, so a choice on offer cannot be taken once the challenge has
    // failed.
    RemoveChoiceButtons();
    SetActive(_optionsView, false);
    SetActive(_talkButton, false);
    SetActive(_forceAnswerButton, false);
    SetActive(_gameOverView, true);
    StopChallenge();
}

// Shared by failing and quitting. Clearing the playing flag keeps a later resume from continuing
// the line, and dropping the subscriptions keeps a late audio end from calling Next.
void NegotiationStructure::StopChallenge() {
    _lineAudioPlaying = false;
    SetActive(_moodMeter, false);
    Publish(Events::StopListeningEvent());
    SetActive(_speechBubble, false);
    Publish(Events::UnloadDialogueAudioEvent());
    Publish(Events::StopAudioEvent(_menuBGM));
    _audioSubscriptions.DisposeAll();
}

void NegotiationStructure::SendWordsSpokenAnalytics() {
    // With no scored line, as when the whole conversation was only listened to, the mean stays 0
    // and the division by zero is avoided.
    float mean = 0;
    if (!_correctWordsPercentages.empty()) {
        mean = std::accumulate(_correctWordsPercentages.begin(), _correctWordsPercentages.end(), 0.0f) /
               static_cast<float>(_correctWordsPercentages.size());
    }
    const auto levelId = _gameDataManager ? _gameDataManager->CurrentLevelID() : std::nullopt;
    // Missing preferences give an empty login id, and a missing level id gives a default Json
    // value; neither holds the event back.
    Engine::Json values{{"UserLoginID", _preferences ? _preferences->GetString(UserLoginIdKey) : std::string()},
                        {"LevelID", levelId ? Engine::Json(*levelId) : Engine::Json()},
                        {"Percentage", mean}};
    if (!_app || !_app->Store()) {
        Engine::Log::Warning("NegotiationStructure: no store; analytics event CorrectWordsSpokenPercentage not sent");
        return;
    }
    _app->Dispatch(Actions::SendAnalyticsEventAction("CorrectWordsSpokenPercentage", std::move(values)));
}

// ---------------------------------------------------------------- pause, resume, quit

void NegotiationStructure::OnPaused(Events::PauseApplicationEvent&) {
    SetActive(_pauseView, true);
    // Stops the world's clock; both OnResumed and OnQuitChallenge set it back to 1.
    GetWorld().Clock().SetTimeScale(0);
    Publish(Events::PauseAudioEvent(_menuBGM));
    Publish(Events::PauseCurrentDialogueEvent());
}

void NegotiationStructure::OnResumed(Events::ResumeApplicationEvent&) {
    SetActive(_pauseView, false);
    GetWorld().Clock().SetTimeScale(1);
    Publish(Events::ResumeAudioEvent(_menuBGM));
    // Only a line that was playing when the menu opened plays on; an ended one is not heard again.
    if (_lineAudioPlaying) Publish(Events::PlayCurrentDialogueEvent());
}

void NegotiationStructure::OnQuitChallenge(Events::QuitChallengeEvent&) {
    // Quitting may come from the pause menu with the clock still at 0, so it is restarted before
    // the challenge is taken down.
    GetWorld().Clock().SetTimeScale(1);
    StopChallenge();
    Publish(Events::StopListeningEvent());
    Publish(Events::ShutdownSpeechEngineEvent());
    if (_gameDataManager) _gameDataManager->ClearData();
}

// ---------------------------------------------------------------- destruction, helpers

void NegotiationStructure::OnDestroy() {
    // These two are kept outside Disposables() so that they can be dropped early, and so they are
    // released here by hand.
    _audioSubscriptions.DisposeAll();
    _readerDialogueChanged.Dispose();
}

// Null without a reader and when the reader has no line, as while a choice is waiting. The line
// belongs to the reader and may be gone after Next, so code that suspends copies it first.
const DialogueData* NegotiationStructure::CurrentLine() const { return _reader ? _reader->CurrentDialogue() : nullptr; }

// Accepts null, so a scene object left unset is skipped without a check at each call.
void NegotiationStructure::SetActive(Engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

void NegotiationStructure::ShowImage(Engine::GameObject* layer, const std::string& path) {
    if (!layer) return;
    auto* image = layer->GetComponent<Engine::Image>();
    if (!image) return;
    image->SetSprite(Engine::ResourcePath{path});
    // An empty path hides the image instead of showing an empty sprite; a later valid path enables
    // it again.
    image->SetEnabled(!path.empty());
}

Events::EventController* NegotiationStructure::Bus() const { return BusOf(GetWorld()); }

// For events whose handlers write nothing back that the caller needs. PlayLine and
// talkButtonTouchEnded read an answer, so they publish a named event through Bus() instead.
void NegotiationStructure::Publish(Events::GameEvent&& e) const {
    if (auto* bus = Bus()) bus->Publish(e);
}

}  // namespace Vell::ChallengeControllers
