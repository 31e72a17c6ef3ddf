// Index: services and start-up; line listeners; audio end and Continue; talk
// press and release; word reports; Next, force answer, listen-only; pass,
// fail, stop; pause, resume, quit; staging requests; destruction; helpers.
#include "challenge/ConversationStructure.h"

#include <numeric>

#include "challenge/ConversationGenerator.h"
#include "challenge/ConversationReader.h"
#include "challenge/DialogueSpeaker.h"
#include "challenge/Failure.h"
#include "challenge/MoodController.h"
#include "persistence/AppSettings.h"
#include "persistence/GameDataManager.h"
#include "persistence/IUserDataManager.h"
#include "content/utilities/StringExtensions.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/Button.h"
#include "services/events/Events.h"
#include "store/App.h"
#include "store/actions/AnalyticsActions.h"
#include "store/thunks/UserDataActionCreators.h"

namespace Vell::ChallengeControllers {

using ChallengeUtility::ReportFailure;
using DataContainers::DialogueData;
using DataContainers::DialogueType;
using Engine::Color;

namespace {

// App-wide colours.
const Color DimColor = *Color::FromHex("#A0A0A0");
const Color CorrectReviewColor = *Color::FromHex("#008000");
const Color Black = Color::Black();
const Color Transparent = Color::Clear();

constexpr float ResetColorSeconds = 0.1f;
constexpr float BlankFadeSeconds = 0.3f;
constexpr float FirstWordFlashSeconds = 1.0f;
// How long a released line waits for the speech service's last reports.
constexpr double LastReportsTimeoutSeconds = 3.0;

Events::EventController* BusOf(Engine::World& world) {
    auto* bus = Events::EventController::Instance(world);
    if (!bus) Engine::Log::Error("ConversationStructure: no event bus");
    return bus;
}

// Without a bus the event is dropped after BusOf has logged it, so callers of Publish need no test
// of their own.
void PublishIn(Engine::World& world, Events::GameEvent& e) {
    if (auto* bus = BusOf(world)) bus->Publish(e);
}

// Gives false for a missing line too, so CurrentLine() can be passed on unchecked.
bool HasFrames(const DialogueData* line) { return line && !line->animationLayerAssets.empty(); }

template <class T>
T* Beside(Engine::GameObject& object) {
    return object.GetComponent<T>();
}

const DataContainers::RuntimeConversation& EmptyConversation() {
    // Static, because Conversation() returns a reference and needs an object that outlives the
    // call when there is no store.
    static const DataContainers::RuntimeConversation empty;
    return empty;
}

}  // namespace

// ---------------------------------------------------------------- services

void ConversationStructure::Inject(Engine::Di::Container& container) {
    // Each of these may come back null. FindCollaborators judges later whether start-up can go on;
    // it does not test the preferences or the backend.
    _app = container.TryResolve<Store::App>();
    _userDataManager = container.TryResolve<GameControllers::IUserDataManager>();
    _preferences = container.TryResolve<Engine::Preferences>();
    _backend = container.TryResolve<Backend::IBackendClient>();
    _injectedGameDataManager = container.TryResolve<GameControllers::GameDataManager>();
    if (auto* settings = container.TryResolve<GameControllers::AppSettings>()) {
        // Without AppSettings the flag keeps its earlier value. It decides whether presses are
        // counted and whether the request limit applies.
        _speechEngineMetered = settings->SpeechEngineMetered;
    }
}

void ConversationStructure::SetServices(Store::App* app, GameControllers::IUserDataManager* userDataManager,
                                        Engine::Preferences* preferences, Backend::IBackendClient* backend) {
    // Sets four of the services that Inject resolves; the game data manager and the metering flag
    // are left as they were.
    _app = app;
    _userDataManager = userDataManager;
    _preferences = preferences;
    _backend = backend;
}

// ---------------------------------------------------------------- start-up

bool ConversationStructure::FindCollaborators() {
    // The scene's object named "GameDataManager", else the long-lived one the
    // container hands out (the one the review screens read).
    Engine::GameObject* gameDataObject = GetWorld().Find("GameDataManager", true);
    _gameDataManager = gameDataObject ? gameDataObject->GetComponent<GameControllers::GameDataManager>() : nullptr;
    // Also taken when an object of that name exists but carries no such component.
    if (!_gameDataManager) _gameDataManager = _injectedGameDataManager;
    if (!_gameDataManager) {
        ReportFailure("No GameDataManager specified");
        return false;
    }
    if (!_userDataManager) {
        ReportFailure("No UserDataManager specified");
        return false;
    }
    // The scene names only an object; the interface it must carry is looked up once here and kept
    // for the later calls.
    _bubble = _speechBubble ? _speechBubble->GetComponent<ChallengeUtility::ISpeechBubble>() : nullptr;
    if (!_bubble) {
        ReportFailure("Speech bubble was not set");
        return false;
    }
    if (!_convGenerator) {
        ReportFailure("No Conversation generator specified");
        return false;
    }
    Engine::GameObject* speechObject = GetWorld().Find("SpeechController", true);
    // The component is not kept, because speech is driven through bus events. The test makes a
    // scene without it stop at start-up and not at the first press.
    if (!speechObject || !speechObject->GetComponentByTypeName("SpeechController")) {
        ReportFailure("No SpeechController specified");
        return false;
    }
    if (!_app || !_app->Store()) {
        ReportFailure("ConversationStructure: no App with a store");
        return false;
    }

    // These three are looked up on the controller's own object, not in the scene, so they have to
    // be placed on it.
    _speaker = Beside<ChallengeUtility::DialogueSpeaker>(Owner());
    _reader = Beside<ChallengeUtility::ConversationReader>(Owner());
    _mood = Beside<ChallengeUtility::MoodController>(Owner());
    if (!_speaker || !_reader || !_mood) {
        ReportFailure("ConversationStructure: a DialogueSpeaker, ConversationReader and MoodController must be beside it");
        return false;
    }
    _highlighter = _wordHighlighter ? _wordHighlighter->GetComponent<ChallengeUtility::IWordHighlighter>() : nullptr;
    if (!_highlighter) {
        ReportFailure("ConversationStructure: _wordHighlighter is not set");
        return false;
    }
    _readingHighlighter = _animatedWordHighlighter
                              ? _animatedWordHighlighter->GetComponent<ChallengeUtility::IReadingHighlighter>()
                              : nullptr;
    // The reading highlighter and the staging may be missing: start-up goes on with a warning, and
    // each use of them is guarded by a null test. New code that calls them needs the same test.
    if (!_readingHighlighter) Engine::Log::Warning("ConversationStructure: no reading highlighter; listen-only lines are not lit");
    _staging = Owner().GetComponent<ChallengeUtility::IConversationStaging>();
    if (!_staging) {
        Engine::Log::Warning("ConversationStructure: no line staging beside the controller; lines play without pictures or dimming");
    }
    return true;
}

// The order is fixed: collaborators, text animations, listeners, reader and staging, bus
// subscriptions. _startedUp is set last, so after an early return the handlers that test it do
// nothing instead of using members that are still null.
void ConversationStructure::Start() {
    _correctWordsPercentages.clear();
    if (!FindCollaborators()) return;

    // Container and animator are made once and reused for each line. OnLineChanged uses both
    // without a test, so start-up must not go on without them.
    _textAnimations = _highlighter->CreateAnimationContainer(*this);
    if (_textAnimations) {
        _wordSpokenAnimator = _highlighter->CreateWordSpokenAnimator(*_textAnimations, *this, _highlighter->HighlightColor(),
                                                                     DimColor, _highlighter->IncorrectWordColor(),
                                                                     CorrectReviewColor);
    }
    if (!_textAnimations || !_wordSpokenAnimator) {
        ReportFailure("ConversationStructure: the word highlighter made no text animations");
        return;
    }

    if (_forceAnswerButton) {
        if (auto* button = _forceAnswerButton->GetComponent<Engine::Button>()) {
            button->OnClick().AddListener([this] { ForceButtonPressed(); }).AddTo(Disposables());
        }
    }
    _mood->OnLowMood().AddListener([this] { ChallengeFailed(); }).AddTo(Disposables());

    // Reads what the begin-conversation action put in the store, so that dispatch must have run by
    // now. An empty conversation is rejected by InitialiseReader further down.
    const auto& conversation = Conversation();
    _gameDataManager->SetVocabLearnedList(conversation.VocabLearned);
    _gameDataManager->SetSkillsLearnedList(conversation.SkillsLearned);

    AddLineListeners();
    _reader->OnConversationFinished().AddListener([this] { ChallengeCompleted(); }).AddTo(Disposables());
    _speaker->OnCorrectWordSpokeIndex().AddListener([this](int k) { OnCorrectSpokenWord(k); }).AddTo(Disposables());
    _speaker->OnIncorrectWordSpokeIndex().AddListener([this](int k) { OnInCorrectSpokenWord(k); }).AddTo(Disposables());

    // Goes out before InitialiseReader publishes the language model, so the engine is asked to
    // start before it is given its sentences.
    Publish(Events::InitialiseSpeechEngineEvent());
    _reader->InitialiseReader(conversation);
    if (_staging) {
        // The staging gets pointers to the reader, the animations and the store's conversation,
        // not copies; they have to live for as long as it uses them.
        _staging->Initialise({_reader, _textAnimations.get(), &conversation});
        _staging->PreloadAssets();
    }

    SubscribeToBus();

    _numSpeechRequestsSent = _preferences ? _preferences->GetInt(SpeechRequestsKey, 0) : 0;
    Engine::Log::Info("NumSpeechRequestsSent: " + std::to_string(_numSpeechRequestsSent));
    // A count equal to the limit already brings up the view. An engine that is not metered is
    // never held to the limit.
    if (_speechEngineMetered && _numSpeechRequestsSent >= SpeechRequestLimit) {
        Engine::Log::Info("Speech request limit exceeded!");
        SetActive(_speechLimitView, true);
    }
    _startedUp = true;
}

void ConversationStructure::SubscribeToBus() {
    auto* bus = Bus();
    if (!bus) return;
    using Events::EventDelegate;
    using Self = ConversationStructure;
    // These three go into a list of their own so that DropAudioSubscriptions can cut them when the
    // challenge ends, while pause, resume and quit remain subscribed through Disposables().
    bus->SubscribeScoped(EventDelegate<Events::AudioFinishedPlayingEvent>(this, &Self::OnAudioFinishedPlaying)).AddTo(_audioSubscriptions);
    bus->SubscribeScoped(EventDelegate<Events::HeardRealtimeSpeechEvent>(this, &Self::OnHeardRealtimeSpeech)).AddTo(_audioSubscriptions);
    bus->SubscribeScoped(EventDelegate<Events::SpeechReportsDeliveredEvent>(this, &Self::OnSpeechReportsDelivered)).AddTo(_audioSubscriptions);
    bus->SubscribeScoped(EventDelegate<Events::PauseApplicationEvent>(this, &Self::OnPaused)).AddTo(Disposables());
    bus->SubscribeScoped(EventDelegate<Events::ResumeApplicationEvent>(this, &Self::OnResume)).AddTo(Disposables());
    bus->SubscribeScoped(EventDelegate<Events::QuitChallengeEvent>(this, &Self::OnQuitChallenge)).AddTo(Disposables());
    bus->SubscribeScoped(EventDelegate<Events::PlayViaConvStructEvent>(this, &Self::OnPlayViaConvStruct)).AddTo(Disposables());
    bus->SubscribeScoped(EventDelegate<Events::PauseViaConvStructEvent>(this, &Self::OnPauseViaConvStruct)).AddTo(Disposables());
    bus->SubscribeScoped(EventDelegate<Events::ResetViaConvStructEvent>(this, &Self::OnResetViaConvStruct)).AddTo(Disposables());
    bus->SubscribeScoped(EventDelegate<Events::ContinueToTalkEvent>(this, &Self::OnContinueToTalk)).AddTo(Disposables());
}

// ---------------------------------------------------------------- line listeners

void ConversationStructure::AddLineListeners() {
    // Listeners run in the order added: OnLineChanged first clears the old line and shows the new
    // one, then ReaderDialogueChanged stages it. The handle of the second is kept apart so that
    // CantSpeakNow can remove it while lines go on being displayed.
    _reader->OnDialogueChanged().AddListener([this](const DialogueData& line) { OnLineChanged(line); }).AddTo(Disposables());
    _readerDialogueChanged =
        _reader->OnDialogueChanged().AddListener([this](const DialogueData& line) { ReaderDialogueChanged(line); });
}

// Listeners (a) to (f), in this order.
void ConversationStructure::OnLineChanged(const DialogueData& line) {
    // The old line's animations are stopped before the new text is shown; otherwise they could go
    // on colouring words of the new line.
    if (_readingHighlighter) _readingHighlighter->StopAnimating();
    _wordSpokenAnimator->Stop();
    _textAnimations->StopAllAnimations();
    _bubble->DisplayDialogue(line, nullptr, false);
    _gameDataManager->addDialogueToConversation(line);
    _highlighter->StopAllAnimations();
    // A Read line is handed to the speaker here, whereas a Spoken one is handed over when the talk
    // button is pressed.
    if (line.Type == DialogueType::Read) _speaker->SetDialouge(line);
    // Cleared first, because a Spoken line is normally started later by ReaderDialogueChanged. A
    // Read line, or whatever line comes up in listen-only mode, starts at once, and the end of its
    // audio moves the reader on.
    _lineAudioPlaying = false;
    if (_cantPlayNow || line.Type == DialogueType::Read) {
        _lineAudioPlaying = true;
        Publish(Events::PlayAudioEvent(line.AudioLocation));
    }
}

// Listener (g): stage the line and start its model audio.
void ConversationStructure::ReaderDialogueChanged(const DialogueData& line) {
    if (_staging) _staging->playAnimationForCurrentDialogue(line);
    SetActive(_moodMeter, true);
    Publish(Events::ToggleTranslateBtnEvent(true));
    // OnLineChanged has already started the audio of a Read line, so this branch only stages it
    // and hides the talk controls; going on would request the playback twice.
    if (line.Type == DialogueType::Read) {
        RestartFrameAnimationIfFrames(&line);
        SetActive(_talkButton, false);
        SetActive(_forceAnswerButton, false);
        return;
    }
    Publish(Events::ShowPauseBtnEvent());
    // The request comes back through the bus to OnPlayViaConvStruct, which notes that the line is
    // playing and leaves playback to the staging, or starts the clip itself when there is none.
    Publish(Events::PlayViaConvStructEvent());
}

// ---------------------------------------------------------------- audio end and Continue

void ConversationStructure::OnAudioFinishedPlaying(Events::AudioFinishedPlayingEvent&) {
    // Decides who acts next. After a Read line, or after each line in listen-only mode, the reader
    // advances by itself; after a Spoken line the Continue button appears and the learner sets the
    // pace.
    _lineAudioPlaying = false;
    if (_staging) _staging->ClearReferenceAudioPause();
    const DialogueData* line = CurrentLine();
    if (!line) return;
    if (_cantPlayNow || line->Type == DialogueType::Read) {
        if (_staging) {
            _staging->StopFrameAnimation();
            _staging->HideAnimationLayer();
        }
        // The reader drops the head of its queue here, so the line pointer must not be used after
        // this call.
        _reader->NextDialogue();
        return;
    }
    if (line->Type == DialogueType::Spoken) {
        StopFrameAnimationIfFrames(line);
        Publish(Events::ShowContinueBtnEvent());
    }
}

void ConversationStructure::OnContinueToTalk(Events::ContinueToTalkEvent&) {
    // Before start-up has finished, the animations and the highlighter used below may still be
    // null.
    if (!_startedUp) return;
    SetActive(_talkButton, true);
    if (CurrentLine()) {
        if (_staging) _staging->StopMidSentenceDimming();
        _textAnimations->FadeAllWordColor(Black, ResetColorSeconds);
    }
    Publish(Events::ShowTalkBtnEvent());
    // From black, not from the dimmed colour the fade above starts at.
    _textAnimations->FlashWordColor(0, Black, _highlighter->HighlightColor(), FirstWordFlashSeconds);
}

// ---------------------------------------------------------------- talk

void ConversationStructure::talkButtonTouchBegin() {
    const DialogueData* line = CurrentLine();
    // A press is ignored before start-up, after the end, in listen-only mode and while the last
    // reports of a release are awaited. In that last case new speech would mix with a line that is
    // still to be scored.
    if (!_startedUp || _passed || _failed || _cantPlayNow || _awaitingReports) return;
    if (!line) {
        Engine::Log::Warning("ConversationStructure: talk pressed with no line to say");
        return;
    }
    _speaker->SetDialouge(*line);
    // Counts presses and not lines: trying the same line three times adds 3. OnDestroy saves the
    // total.
    if (_speechEngineMetered && line->Type == DialogueType::Spoken) ++_numSpeechRequestsSent;
    // A second press restarts the preparation, so two tasks never fade and redraw the same line at
    // once.
    if (_talkTask.IsRunning()) _talkTask.Stop();
    _talkTask = StartTask(TalkPreparation(), "TalkPreparation");
}

// Runs the same preparation as a press, but neither hands the line to the speaker nor counts a
// request.
void ConversationStructure::TalkBtnCallback() {
    if (!_startedUp || !CurrentLine()) return;
    if (_talkTask.IsRunning()) _talkTask.Stop();
    _talkTask = StartTask(TalkPreparation(), "TalkPreparation");
}

// Blanks the key words: fades them to transparent, waits until the fade is over, then redraws the
// bubble with the blanks and gives their indexes to the animator. Both callers check that there is
// a current line, because it is dereferenced here without a test.
Engine::Task ConversationStructure::TalkPreparation() {
    // A copy: the reader may move on while this task waits.
    const DialogueData line = *CurrentLine();
    const std::vector<std::string> blankWords = Conversation().BlankWords;
    _textAnimations->StopAllAnimations();
    // The tags are removed first so that markup does not shift the word indexes.
    const std::vector<int> keyWords = ChallengeUtility::StringExtensions::GetKeyWordIndexes(
        ChallengeUtility::StringExtensions::GetEnglishTextWithOutTags(line.English), blankWords);
    for (int k : keyWords) _textAnimations->FadeWordColor(k, Transparent, BlankFadeSeconds);
    co_await Engine::WaitForSeconds{BlankFadeSeconds};

    RestartFrameAnimationIfFrames(&line);
    // Redrawn only after the wait, since an earlier redraw would replace the words in the middle
    // of their fade.
    _bubble->DisplayDialogue(line, &blankWords, _gameDataManager->SecondLevel());
    _wordSpokenAnimator->SetKeyWordInfo(keyWords);
}

void ConversationStructure::talkButtonTouchEnded() {
    if (!_startedUp || _passed || _failed || _cantPlayNow || _awaitingReports) return;
    StopFrameAnimationIfFrames(CurrentLine());
    // A named object, because a handler answers through it: whether reports follow is read as soon
    // as Publish returns, so the answer has to be written during the call.
    Events::StopListeningEvent stop;
    if (auto* bus = Bus()) bus->Publish(stop);
    if (stop.ReportsFollow()) {
        // The recogniser judges the last words after the stop: the line is
        // scored once their reports are in, not with a part of them.
        _awaitingReports = true;
        _reportsTask = StartTask(AwaitLastReports(), "AwaitLastReports");
        return;
    }
    ScoreReleasedLine();
}

void ConversationStructure::OnSpeechReportsDelivered(Events::SpeechReportsDeliveredEvent&) {
    if (!_awaitingReports) return;
    // The flag settles the race between delivery and timeout. Whichever comes first clears it and
    // scores the line, and the other finds it cleared and does nothing, so a release is scored
    // once.
    _awaitingReports = false;
    if (_reportsTask.IsRunning()) _reportsTask.Stop();
    ScoreReleasedLine();
}

// Bounds the wait for the reports. Without it a delivery event that never came would leave
// _awaitingReports set, and later presses and releases of the talk button would be ignored.
Engine::Task ConversationStructure::AwaitLastReports() {
    co_await Engine::WaitForSeconds{LastReportsTimeoutSeconds};
    if (!_awaitingReports) co_return;
    _awaitingReports = false;
    Engine::Log::Warning("ConversationStructure: the speech service did not finish its reports; the line is scored with those heard");
    ScoreReleasedLine();
}

// Steps 3 to 6 of the release: the mood step, Next, and green or shaken words.
void ConversationStructure::ScoreReleasedLine() {
    // The challenge may have ended while the reports were awaited.
    if (_passed || _failed) return;
    // Low mood raises OnLowMood, whose listener runs ChallengeFailed and can do so inside this
    // call. That is why _failed is tested again below, although it was false a moment ago.
    _mood->UpdateMood(_speaker->getCorrectWordsSpokenPercentage());

    // After a short press the preparation may still be waiting; left running, it would redraw the
    // bubble over the review.
    if (_talkTask.IsRunning()) _talkTask.Stop();
    SetActive(_talkButton, false);
    // A line that bottomed out the mood has shown the game-over view: no Next under it.
    if (_failed) return;
    SetActive(_nextButtonGO, true);

    // The line's results; a failure during the mood step has cleared them.
    const auto& wrongLists = _gameDataManager->OnGoingIncorrectWordIndex();
    const auto& rightLists = _gameDataManager->OnGoingCorrectWordIndex();
    // Guards the two back() calls below, which are undefined on an empty list.
    if (wrongLists.empty() || rightLists.empty()) return;
    const std::vector<int> wrong = wrongLists.back();
    const std::vector<int> right = rightLists.back();
    // Green is all or nothing. With right {0, 1, 2} and no wrong words, all three turn green; with
    // right {0, 2} and wrong {1}, only word 1 shakes and the others are left as they are.
    if (wrong.empty()) {
        // Words lit just before the release would dim after it and cover the green.
        _wordSpokenAnimator->Stop();
        for (int k : right) _wordSpokenAnimator->OnReviewHighlightCorrectWord(k);
        return;
    }
    Engine::Log::Info("incorrectWordIndices.length: " + std::to_string(wrong.size()));
    for (int k : wrong) _wordSpokenAnimator->OnReviewShakeIncorrectWord(k);
}

// ---------------------------------------------------------------- word reports

void ConversationStructure::OnCorrectSpokenWord(int wordIndex) {
    // Each report is used twice: it colours the word at once, and its index is stored for the
    // review that ScoreReleasedLine makes on release.
    _wordSpokenAnimator->OnCorrectWordSpoken(wordIndex);
    _gameDataManager->addCorrectWordIndexToConversation(wordIndex);
}

void ConversationStructure::OnInCorrectSpokenWord(int wordIndex) {
    _wordSpokenAnimator->OnIncorrectWordSpoken(wordIndex);
    _gameDataManager->addIncorrectWordIndexToConversation(wordIndex);
}

// ---------------------------------------------------------------- Next, force answer, listen-only

void ConversationStructure::NextBtnCallback() {
    if (!_startedUp) return;
    // Noted when Next is pressed and not at each release, so a line that was tried several times
    // enters the mean once, with the speaker's latest result.
    _correctWordsPercentages.push_back(_speaker->getCorrectWordsSpokenPercentage());
    const DialogueData* line = CurrentLine();
    auto* meter = _mood->Meter();
    // The meter may be missing, in which case the flag alone decides.
    const bool failed = _failed || (meter && meter->checkIfChallengeFailed());
    if (line && line->Type == DialogueType::Spoken && !failed) {
        // On the last line this raises the reader's finish event, so ChallengeCompleted has run by
        // the time the button is hidden.
        _reader->NextDialogue();
        SetActive(_nextButtonGO, false);
        return;
    }
    // Reached after a failure, on a Read line or without a line: listening is stopped and the
    // reader stays where it is.
    Publish(Events::StopListeningEvent());
    SetActive(_nextButtonGO, false);
}

void ConversationStructure::ForceButtonPressed() {
    if (!_startedUp || _cantPlayNow) return;
    _speaker->ForceAnswer();
}

// Turns the running challenge into listen-only. From now on OnLineChanged plays each new line and
// OnAudioFinishedPlaying moves on after it, so the conversation reaches its end without talk or
// Next. A second call does nothing.
void ConversationStructure::CantSpeakNow() {
    if (!_startedUp || _cantPlayNow) return;
    _cantPlayNow = true;
    // ReaderDialogueChanged would otherwise bring the pause button back and request each Spoken
    // line again, after OnLineChanged has started it.
    _readerDialogueChanged.Dispose();
    _speaker->StopListening();
    // Nothing is said from now on: no control of the model line, no talking,
    // no Next; the translation stays on offer.
    if (_talkTask.IsRunning()) _talkTask.Stop();
    Publish(Events::HideAllBtnsEvent());
    Publish(Events::ToggleTranslateBtnEvent(true));
    SetActive(_talkButton, false);
    SetActive(_forceAnswerButton, false);
    SetActive(_nextButtonGO, false);
    const DialogueData* line = CurrentLine();
    // A Read line was started when it came up, and its end will advance the reader; only a Spoken
    // line has to be started from here.
    if (!line || line->Type != DialogueType::Spoken) return;
    if (_staging) _staging->StopMidSentenceDimming();
    _textAnimations->StopAllAnimations();  // ends the first-word flash of Continue
    // The reading highlighter starts from the label's own colours; a fade to
    // black here would go on writing over the words it lights.
    if (!_readingHighlighter) _textAnimations->FadeAllWordColor(Black, ResetColorSeconds);
    _lineAudioPlaying = true;
    // A named event, since its length is read after publishing; the Publish helper would take a
    // temporary.
    Events::PlayAudioEvent play(line->AudioLocation);
    if (auto* bus = Bus()) bus->Publish(play);  // the audio service writes the clip's length into it
    if (_readingHighlighter) _readingHighlighter->BeginAnimation(play.AudioLength());
}

// ---------------------------------------------------------------- pass, fail, stop

void ConversationStructure::ChallengeCompleted() {
    // Pass and fail exclude each other: the first to set its flag wins. The flag goes up before
    // the callbacks and events below, so a call that comes back in through one of them returns
    // here.
    if (_passed || _failed) return;
    _passed = true;
    SendWordsSpokenAnalytics();
    if (_staging) _staging->StopFrameAnimation();
    _onChallengeComplete.Invoke();
    SetActive(_moodMeter, false);

    Engine::Log::Info("Challenge completed, CurrentLevelID: " + CurrentLevelText());
    auto& state = _app->Store()->GetState();
    const auto& conversation = state.CurrentConversation;
    // The dispatch covers the completion of the selected challenge. Learned words, skills and the
    // most recent level are handed to the user data manager separately, in the calls that follow.
    _app->Dispatch(Actions::UserDataActionCreators::CreateCompleteChallengeAction(
        state.SelectedChallenge, conversation.NumberOfDifficultyLevels, _backend));

    _userDataManager->addDataToVocabLearnedList(conversation.VocabLearned);
    _userDataManager->AddNewSkills(conversation.SkillsLearned);
    _userDataManager->SetMostRecentlyCompletedChallenge(_gameDataManager->CurrentLevelID());
    Engine::Log::Info("After convert, CurrentLevelID: " + CurrentLevelText());
    Engine::Log::Info("MostRecentlyCompletedChallenge: " +
                      _userDataManager->MostRecentlyCompletedChallenge().value_or(""));

    // Listening is stopped before the engine is shut down. Dropping the subscriptions at the end
    // keeps a late audio end or word report from reaching a challenge that is already over.
    Publish(Events::StopListeningEvent());
    Publish(Events::ShutdownSpeechEngineEvent());
    Publish(Events::UnloadDialogueAudioEvent());
    Publish(Events::StopAudioEvent(_menuBGM));
    DropAudioSubscriptions();
    _lineAudioPlaying = false;
}

void ConversationStructure::ChallengeFailed() {
    // Apart from a second result, this also turns away low mood raised before start-up has
    // finished.
    if (_failed || _passed || !_startedUp) return;
    _failed = true;
    SendWordsSpokenAnalytics();
    // The dialogue audio is unloaded before the failure sound is requested, so the sound is not
    // playing yet when the unload goes out.
    Publish(Events::UnloadDialogueAudioEvent());
    Publish(Events::PlayAudioEvent("Audio/SFX/AudioFX_ID4"));
    Publish(Events::StopListeningEvent());
    Publish(Events::ShutdownSpeechEngineEvent());
    SetActive(_gameOverView, true);
    // Clears the running results, so ScoreReleasedLine has to leave on _failed before it reads
    // them.
    _gameDataManager->ClearData();
    StopChallenge();
}

// The part that failing and quitting have in common; ChallengeCompleted takes its own steps. After
// a failure the stop event goes out a second time here, so its handlers must cope with a repeat.
void ConversationStructure::StopChallenge() {
    _lineAudioPlaying = false;
    if (_staging) _staging->StopFrameAnimation();
    SetActive(_moodMeter, false);
    Publish(Events::StopListeningEvent());
    Publish(Events::StopAudioEvent(_menuBGM));
    DropAudioSubscriptions();
}

void ConversationStructure::DropAudioSubscriptions() { _audioSubscriptions.DisposeAll(); }

void ConversationStructure::SendWordsSpokenAnalytics() {
    // Scores of 0.5 and 1.0 give a mean of 0.75, and an empty list gives 0 instead of a division
    // by zero.
    float mean = 0;
    if (!_correctWordsPercentages.empty()) {
        // The start value has to be 0.0f: accumulate sums in its type, and a plain 0 would cut the
        // fractions off at each step.
        mean = std::accumulate(_correctWordsPercentages.begin(), _correctWordsPercentages.end(), 0.0f) /
               static_cast<float>(_correctWordsPercentages.size());
    }
    // Emptied once the mean is taken, so scores already reported do not enter a later one.
    _correctWordsPercentages.clear();
    const auto levelId = _gameDataManager ? _gameDataManager->CurrentLevelID() : std::nullopt;
    SendAnalytics("CorrectWordsSpokenPercentage",
                  {{"UserLoginID", _preferences ? _preferences->GetString(UserLoginIdKey) : std::string()},
                   {"LevelID", levelId ? Engine::Json(*levelId) : Engine::Json()},
                   {"Percentage", mean}});
}

// The analytics service is reached through the store's analytics channel.
void ConversationStructure::SendAnalytics(const std::string& name, Engine::Json values) {
    // A missing store costs only this event; the caller carries on, which matters in OnDestroy.
    if (!_app || !_app->Store()) {
        Engine::Log::Warning("ConversationStructure: no store; analytics event " + name + " not sent");
        return;
    }
    _app->Dispatch(Actions::SendAnalyticsEventAction(name, std::move(values)));
}

// ---------------------------------------------------------------- pause, resume, quit

void ConversationStructure::OnPaused(Events::PauseApplicationEvent&) {
    SetActive(_pauseView, true);
    // The scale belongs to the world and not to this component, so both ways out of the pause,
    // resume and quit, have to set it back to 1.
    GetWorld().Clock().SetTimeScale(0);
    Publish(Events::PauseAudioEvent(_menuBGM));
    // _lineAudioPlaying is deliberately left alone here, as OnResume reads it to see whether a
    // line was playing.
    Publish(Events::PauseCurrentDialogueEvent());
}

void ConversationStructure::OnResume(Events::ResumeApplicationEvent&) {
    SetActive(_pauseView, false);
    GetWorld().Clock().SetTimeScale(1);
    Publish(Events::ResumeAudioEvent(_menuBGM));
    // Only a line that was playing when the menu opened plays on; one the
    // learner had paused, or that had ended, stays as it was.
    if (_lineAudioPlaying) Publish(Events::PlayCurrentDialogueEvent());
}

void ConversationStructure::OnQuitChallenge(Events::QuitChallengeEvent&) {
    GetWorld().Clock().SetTimeScale(1);
    StopChallenge();
    Publish(Events::UnloadDialogueAudioEvent());
    Publish(Events::ShutdownSpeechEngineEvent());
    if (_gameDataManager) _gameDataManager->ClearData();
}

// ---------------------------------------------------------------- staging requests

void ConversationStructure::OnPlayViaConvStruct(Events::PlayViaConvStructEvent&) {
    // False without a line or once the challenge is over, so closing the pause menu then does not
    // ask for dialogue again.
    _lineAudioPlaying = CurrentLine() != nullptr && !_passed && !_failed;
    if (_staging) {
        // When there is a staging, playback is its task; the clip is requested directly only
        // without one.
        _staging->OnPlayViaConvStructEvent();
        return;
    }
    if (const DialogueData* line = CurrentLine()) Publish(Events::PlayAudioEvent(line->AudioLocation));
}

void ConversationStructure::OnPauseViaConvStruct(Events::PauseViaConvStructEvent&) {
    _lineAudioPlaying = false;
    if (_staging) {
        _staging->OnPauseViaConvStructEvent();
        return;
    }
    if (const DialogueData* line = CurrentLine()) Publish(Events::PauseAudioEvent(line->AudioLocation));
}

void ConversationStructure::OnResetViaConvStruct(Events::ResetViaConvStructEvent&) {
    // Without a staging the reset is done by hand: pause button, black words, audio back to 0,
    // then play. The jump comes before the play request. With no current line that request only
    // clears _lineAudioPlaying.
    if (_staging) {
        _staging->OnResetViaConvStructEvent();
        return;
    }
    if (CurrentLine()) {
        Publish(Events::ShowPauseBtnEvent());
        if (_textAnimations) _textAnimations->FadeAllWordColor(Black, ResetColorSeconds);
        Publish(Events::JumpToTimeEvent(0));
    }
    Publish(Events::PlayViaConvStructEvent());
}

void ConversationStructure::OnHeardRealtimeSpeech(Events::HeardRealtimeSpeechEvent& e) {
    // Only shows the text heard so far; the score comes from the word reports and not from this
    // text.
    if (_bubble) _bubble->SetRealtimeSpeechResult(e.speechText());
}

// ---------------------------------------------------------------- destruction

void ConversationStructure::OnDestroy() {
    _audioSubscriptions.DisposeAll();
    // If start-up did not finish, the count may not have been loaded yet, and saving it would
    // overwrite the stored total.
    if (!_startedUp) return;
    if (_preferences) {
        _preferences->SetInt(SpeechRequestsKey, _numSpeechRequestsSent);
        _preferences->Save();
    }
    Engine::Log::Info("NumSpeechRequestsSent: " + std::to_string(_numSpeechRequestsSent));
    // The total runs on across scenes, because Start loads the saved count: 40 loaded and 3
    // counted presses send 43.
    SendAnalytics("NumSpeechRequestsSent",
                  {{"UserLoginID", _preferences ? _preferences->GetString(UserLoginIdKey) : std::string()},
                   {"TotalSpeechRequests", _numSpeechRequestsSent}});
}

// ---------------------------------------------------------------- helpers

const DialogueData* ConversationStructure::CurrentLine() const { return _reader ? _reader->CurrentDialoguePtr() : nullptr; }

// A reference into the store and not a copy, so it shows what the store holds at that moment.
// TalkPreparation copies the blank words before it waits for this reason.
const DataContainers::RuntimeConversation& ConversationStructure::Conversation() const {
    if (!_app || !_app->Store()) return EmptyConversation();
    return _app->Store()->GetState().CurrentConversation;
}

std::string ConversationStructure::CurrentLevelText() const {
    return _gameDataManager ? _gameDataManager->CurrentLevelID().value_or("") : std::string();
}

void ConversationStructure::RestartFrameAnimationIfFrames(const DialogueData* line) {
    // Lines without picture layers leave the frame animation untouched.
    if (_staging && HasFrames(line)) _staging->RestartFrameAnimation();
}

void ConversationStructure::StopFrameAnimationIfFrames(const DialogueData* line) {
    if (_staging && HasFrames(line)) _staging->StopFrameAnimation();
}

void ConversationStructure::SetActive(Engine::GameObject* object, bool active) {
    // Scene objects may be left unset; null is accepted here so that callers need no test.
    if (object) object->SetActive(active);
}

Events::EventController* ConversationStructure::Bus() const { return BusOf(GetWorld()); }
// Meant for temporaries. To read what a handler writes into an event, publish a named one on
// Bus(), as talkButtonTouchEnded and CantSpeakNow do.
void ConversationStructure::Publish(Events::GameEvent&& e) const { PublishIn(GetWorld(), e); }

}  // namespace Vell::ChallengeControllers
