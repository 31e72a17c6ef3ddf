// Index: start-up; line listeners; audio end; talk press and release;
// finished speaking; Next, force answer, listen-only; pass, fail, stop;
// pause, resume, quit; destruction; helpers.
#include "challenge/tutorial/TutorialStructure.h"

#include "challenge/ConversationReader.h"
#include "challenge/DialogueSpeaker.h"
#include "challenge/Failure.h"
#include "challenge/MoodController.h"
#include "content/utilities/StringExtensions.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "persistence/GameDataManager.h"
#include "services/events/Events.h"
#include "store/App.h"

namespace Vell::ChallengeControllers {

using ChallengeUtility::ReportFailure;
using DataContainers::DialogueData;
using DataContainers::DialogueType;
using Engine::Color;

namespace {

// FromHex's result is dereferenced without a check, so each literal has to parse as a colour. Both
// colours go to the word-spoken animator in Start.
const Color DimColor = *Color::FromHex("#A0A0A0");
const Color CorrectReviewColor = *Color::FromHex("#008000");
constexpr float BlankFadeSeconds = 0.3f;
constexpr float FirstWordFlashSeconds = 1.0f;
// What was heard plays no part in the mark: OnFinishedSpeaking stores 100 in _scores and passes
// 100 to the mood for each answer it takes.
constexpr int AcceptedScore = 100;

// Conversation() returns a reference, so its fallback needs an object that outlives the call. The
// function-local static is built on first use and shared afterwards.
const DataContainers::RuntimeConversation& EmptyConversation() {
    static const DataContainers::RuntimeConversation empty;
    return empty;
}

}  // namespace

// ---------------------------------------------------------------- start-up

bool TutorialStructure::FindCollaborators() {
    // Required collaborators are checked in turn, and the first one missing ends the search with a
    // report. Start then returns before it adds a listener or sets _startedUp, and the button
    // handlers, which test that flag first, do nothing.
    if (!_gameDataManager) {
        ReportFailure("No GameDataManager specified");
        return false;
    }
    _bubble = _speechBubble ? _speechBubble->GetComponent<ChallengeUtility::ISpeechBubble>() : nullptr;
    if (!_bubble) {
        ReportFailure("Speech bubble was not set");
        return false;
    }
    // Presence is the whole test here: no pointer is kept, because the speech service is reached
    // through bus events.
    Engine::GameObject* speechObject = GetWorld().Find("SpeechController", true);
    if (!speechObject || !speechObject->GetComponentByTypeName("SpeechController")) {
        ReportFailure("No SpeechController specified");
        return false;
    }
    if (!_app || !_app->Store()) {
        ReportFailure("TutorialStructure: no App with a store");
        return false;
    }
    // All three are looked up on this component's own object. Start calls them without a null
    // check, so a missing one has to stop start-up here.
    _speaker = Owner().GetComponent<ChallengeUtility::DialogueSpeaker>();
    _reader = Owner().GetComponent<ChallengeUtility::ConversationReader>();
    _mood = Owner().GetComponent<ChallengeUtility::MoodController>();
    if (!_speaker || !_reader || !_mood) {
        ReportFailure("TutorialStructure: a DialogueSpeaker, ConversationReader and MoodController must be beside it");
        return false;
    }
    _highlighter = _wordHighlighter ? _wordHighlighter->GetComponent<ChallengeUtility::IWordHighlighter>() : nullptr;
    if (!_highlighter) {
        ReportFailure("TutorialStructure: _wordHighlighter is not set");
        return false;
    }
    // Optional: a null result reports nothing, and OnLineChanged tests the pointer before using
    // it.
    _readingHighlighter = _animatedWordHighlighter
                              ? _animatedWordHighlighter->GetComponent<ChallengeUtility::IReadingHighlighter>()
                              : nullptr;
    // Also optional. Each use of _staging in this class is guarded, so the conversation runs
    // without it.
    _staging = Owner().GetComponent<ChallengeUtility::IConversationStaging>();
    return true;
}

void TutorialStructure::Start() {
    if (!FindCollaborators()) return;
    // The container has to exist before the animator, which is built on a reference to it. The
    // members are declared in the same order, so the animator is destroyed first.
    _textAnimations = _highlighter->CreateAnimationContainer(*this);
    if (_textAnimations) {
        _wordSpokenAnimator = _highlighter->CreateWordSpokenAnimator(*_textAnimations, *this, _highlighter->HighlightColor(),
                                                                     DimColor, _highlighter->IncorrectWordColor(),
                                                                     CorrectReviewColor);
    }
    if (!_textAnimations || !_wordSpokenAnimator) {
        ReportFailure("TutorialStructure: the word highlighter made no text animations");
        return;
    }
    // Held in Disposables() and not in _audioSubscriptions, so StopChallenge leaves this listener
    // attached; the guard in ChallengeFailed is what makes a repeated low mood harmless.
    _mood->OnLowMood().AddListener([this] { ChallengeFailed(); }).AddTo(Disposables());

    const auto& conversation = Conversation();
    _gameDataManager->SetVocabLearnedList(conversation.VocabLearned);
    _gameDataManager->SetSkillsLearnedList(conversation.SkillsLearned);

    // Two listeners serve the same event. OnLineChanged stops the old animations and shows the
    // text, and ReaderDialogueChanged starts new fades and sets the buttons; if OnLineChanged ran
    // second, it would stop those new fades.
    _reader->OnDialogueChanged().AddListener([this](const DialogueData& line) { OnLineChanged(line); }).AddTo(Disposables());
    // Kept in a handle of its own, so that CantSpeakNow can drop this listener while OnLineChanged
    // goes on receiving lines.
    _readerDialogueChanged =
        _reader->OnDialogueChanged().AddListener([this](const DialogueData& line) { ReaderDialogueChanged(line); });
    _reader->OnConversationFinished().AddListener([this] { ChallengeCompleted(); }).AddTo(Disposables());
    _speaker->OnCorrectWordSpokeIndex()
        .AddListener([this](int k) { _wordSpokenAnimator->OnCorrectWordSpoken(k); })
        .AddTo(Disposables());
    // When all words are right the line moves on from here without passing through
    // OnFinishedSpeaking, so this path stores no score and does not touch the mood.
    _speaker->OnAllWordsCorrect().AddListener([this] { _reader->NextDialogue(); }).AddTo(Disposables());

    // The recogniser must exist before the reader hands it the language
    // model, or the lines' sentences are lost and no word is ever heard.
    Publish(Events::InitialiseSpeechEngineEvent());
    // The reader's listeners are attached by now, so a line announced during initialisation
    // reaches them.
    _reader->InitialiseReader(conversation);
    if (_staging) {
        _staging->Initialise({_reader, _textAnimations.get(), &conversation});
        _staging->PreloadAssets();
    }
    SubscribeToBus();
    PublishMusic(Events::PlayAudioEvent(_music));
    // Set last: until then the button handlers return at once, and a low mood reported during
    // set-up does not fail the challenge.
    _startedUp = true;
}

// Sorts the subscriptions by lifetime. Audio end and finished speaking go into
// _audioSubscriptions, which is emptied when the challenge passes, fails or is quit; pause, resume
// and quit go into Disposables() and still work after that.
void TutorialStructure::SubscribeToBus() {
    auto* bus = Events::EventController::Instance(GetWorld());
    // Not fatal: Start carries on, and Publish likewise drops its events when there is no bus.
    if (!bus) {
        Engine::Log::Error("TutorialStructure: no event bus");
        return;
    }
    using Events::EventDelegate;
    using Self = TutorialStructure;
    bus->SubscribeScoped(EventDelegate<Events::AudioFinishedPlayingEvent>(this, &Self::OnAudioFinishedPlaying)).AddTo(_audioSubscriptions);
    bus->SubscribeScoped(EventDelegate<Events::FinishedSpeakingEvent>(this, &Self::OnFinishedSpeaking)).AddTo(_audioSubscriptions);
    bus->SubscribeScoped(EventDelegate<Events::PauseApplicationEvent>(this, &Self::OnPaused)).AddTo(Disposables());
    bus->SubscribeScoped(EventDelegate<Events::ResumeApplicationEvent>(this, &Self::OnResume)).AddTo(Disposables());
    bus->SubscribeScoped(EventDelegate<Events::QuitChallengeEvent>(this, &Self::OnQuitChallenge)).AddTo(Disposables());
}

// ---------------------------------------------------------------- line listeners

void TutorialStructure::OnLineChanged(const DialogueData& line) {
    // Everything still animating belongs to the previous line, so it is stopped around the change
    // of text and does not run on over the new words.
    if (_readingHighlighter) _readingHighlighter->StopAnimating();
    _wordSpokenAnimator->Stop();
    _textAnimations->StopAllAnimations();
    _bubble->DisplayDialogue(line, nullptr, false);
    _highlighter->StopAllAnimations();
    // A Spoken line is not given to the speaker yet; TalkPreparation does that once the talk
    // button has been pressed.
    if (line.Type == DialogueType::Read) _speaker->SetDialouge(line);
    // In listen-only mode each line publishes its audio, and the end of that audio moves the
    // conversation on. Otherwise a Spoken line stays silent here and waits for the learner.
    if (_cantPlayNow || line.Type == DialogueType::Read) Publish(Events::PlayAudioEvent(line.AudioLocation));
}

// Handles the parts of a new line that belong to normal play, above all the talk and force-answer
// buttons. CantSpeakNow disposes of this listener, so in listen-only mode a later Spoken line does
// not bring the buttons back.
void TutorialStructure::ReaderDialogueChanged(const DialogueData& line) {
    if (_staging) _staging->playAnimationForCurrentDialogue(line);
    SetActive(_moodMeter, true);
    if (line.Type == DialogueType::Read) {
        if (_staging && !line.animationLayerAssets.empty()) _staging->RestartFrameAnimation();
        SetActive(_talkButton, false);
        SetActive(_forceAnswerButton, false);
        return;
    }
    SetActive(_talkButton, true);
    SetActive(_forceAnswerButton, true);
    // Word indexes are counted in the English text with its tags removed. The matching blank words
    // take the highlight colour now, before the press, and TalkPreparation later fades them to
    // clear or black.
    const auto keyWords = ChallengeUtility::StringExtensions::GetKeyWordIndexes(
        ChallengeUtility::StringExtensions::GetEnglishTextWithOutTags(line.English), Conversation().BlankWords);
    for (int k : keyWords) _textAnimations->FadeWordColor(k, _highlighter->HighlightColor(), BlankFadeSeconds);
    _textAnimations->FlashWordColor(0, Color::Black(), _highlighter->HighlightColor(), FirstWordFlashSeconds);
}

// ---------------------------------------------------------------- audio end

void TutorialStructure::OnAudioFinishedPlaying(Events::AudioFinishedPlayingEvent&) {
    const DialogueData* line = CurrentLine();
    // Outside listen-only mode the end of a clip is ignored on a Spoken line, so the sound played
    // by the talk button cannot move the conversation on while an answer is being given.
    if (!line || !(_cantPlayNow || line->Type == DialogueType::Read)) return;
    if (_staging) {
        _staging->StopFrameAnimation();
        _staging->HideAnimationLayer();
    }
    _reader->NextDialogue();
}

// ---------------------------------------------------------------- talk

void TutorialStructure::talkButtonTouchBegin() {
    // The check for a current line is a precondition of TalkPreparation, which dereferences
    // CurrentLine() as soon as it runs.
    if (!_startedUp || _passed || _failed || _cantPlayNow || !CurrentLine()) return;
    // At most one preparation runs at a time. Without the stop, a quick second press would leave
    // two tasks fading and setting up the same line.
    if (_talkTask.IsRunning()) _talkTask.Stop();
    _talkTask = StartTask(TalkPreparation(), "TalkPreparation");
    Publish(Events::PlayAudioEvent("Audio/SFX/AudioFX_ID7"));
}

// Starts the same preparation as a press of the talk button, but without the sound.
void TutorialStructure::TalkBtnCallback() {
    if (!_startedUp || !CurrentLine()) return;
    if (_talkTask.IsRunning()) _talkTask.Stop();
    _talkTask = StartTask(TalkPreparation(), "TalkPreparation");
}

// Prepares a Spoken line for the answer in two halves: first the blank words fade, then, after the
// wait, the speaker and bubble receive the line. On the first line the blank list is empty, so no
// word fades, yet the 0.3 s wait still applies.
Engine::Task TutorialStructure::TalkPreparation() {
    // A copy: the reader may move on while this task waits.
    const DialogueData line = *CurrentLine();
    // Copied for the same reason as the line: Conversation() refers to the store's state, which
    // may change during the wait.
    const std::vector<std::string> blankWords =
        _firstTutorialDialogue ? std::vector<std::string>{} : Conversation().BlankWords;
    // Cleared before the wait, so a press that is released early still uses up the first-line
    // exception.
    _firstTutorialDialogue = false;
    _textAnimations->StopAllAnimations();
    const bool secondLevel = _gameDataManager->SecondLevel();
    const auto keyWords = ChallengeUtility::StringExtensions::GetKeyWordIndexes(
        ChallengeUtility::StringExtensions::GetEnglishTextWithOutTags(line.English), blankWords);
    for (int k : keyWords) {
        // On the second level the blank words vanish; on the first they only lose their highlight
        // and stay readable in black.
        _textAnimations->FadeWordColor(k, secondLevel ? Color::Clear() : Color::Black(), BlankFadeSeconds);
    }
    // A release during this wait stops the task, and nothing below runs.
    co_await Engine::WaitForSeconds{BlankFadeSeconds};

    if (_staging && !line.animationLayerAssets.empty()) _staging->RestartFrameAnimation();
    _speaker->SetDialouge(line);
    // The bubble gets the address of a local of this task, which is valid only while the task is
    // alive.
    _bubble->DisplayDialogue(line, &blankWords, secondLevel);
    _wordSpokenAnimator->SetKeyWordInfo(keyWords);
}

// Ends the answer whatever was said: the event published here comes back through the bus to
// OnFinishedSpeaking, which marks the line as accepted.
void TutorialStructure::talkButtonTouchEnded() {
    if (!_startedUp || _passed || _failed || _cantPlayNow) return;
    if (_talkTask.IsRunning()) _talkTask.Stop();
    Publish(Events::FinishedSpeakingEvent(""));
    _firstTutorialDialogue = false;
}

// ---------------------------------------------------------------- finished speaking

void TutorialStructure::OnFinishedSpeaking(Events::FinishedSpeakingEvent&) {
    if (_passed || _failed) return;
    _scores.push_back(AcceptedScore);
    Engine::Log::Info("++Mood on Finish Speaking");
    // Updating the mood can call ChallengeFailed through the low-mood listener, which is why
    // _failed is read again below although it was tested at the top.
    _mood->UpdateMood(static_cast<float>(AcceptedScore));
    const DialogueData* line = CurrentLine();
    auto* meter = _mood->Meter();
    // The meter is asked as well, so a failure it already reports blocks the next line even while
    // _failed is still false.
    const bool failed = _failed || (meter && meter->checkIfChallengeFailed());
    if (line && line->Type == DialogueType::Spoken && !failed) {
        _reader->NextDialogue();
        return;
    }
    // Reached when there is no current line, when the line is not Spoken, or when the challenge
    // has failed: the conversation stays where it is and listening ends.
    Publish(Events::StopListeningEvent());
}

// ---------------------------------------------------------------- Next, force answer, listen-only

void TutorialStructure::NextBtnCallback() {
    if (!_startedUp || _passed || _failed) return;
    _reader->NextDialogue();
    SetActive(_nextButtonGO, false);
}

void TutorialStructure::ForceButtonPressed() {
    if (!_startedUp || _cantPlayNow) return;
    _speaker->ForceAnswer();
}

// Switches to listen-only mode. The switch is one-way, as nothing in this class clears
// _cantPlayNow, and a second call returns at once. From here on OnLineChanged starts each line's
// audio and OnAudioFinishedPlaying moves to the next line.
void TutorialStructure::CantSpeakNow() {
    if (!_startedUp || _cantPlayNow) return;
    _cantPlayNow = true;
    _readerDialogueChanged.Dispose();
    _speaker->StopListening();
    // A preparation still waiting would otherwise hand the line to the speaker after listening had
    // been stopped.
    if (_talkTask.IsRunning()) _talkTask.Stop();
    SetActive(_talkButton, false);
    SetActive(_forceAnswerButton, false);
    SetActive(_nextButtonGO, false);
    const DialogueData* line = CurrentLine();
    // A Read line had its audio started when it became current, so only a Spoken line needs its
    // own started here.
    if (!line || line->Type != DialogueType::Spoken) return;
    _textAnimations->StopAllAnimations();
    // Brings back words that were highlighted or faded out, so the whole line can be read while it
    // plays.
    _textAnimations->FadeAllWordColor(Color::Black(), 0.1f);
    Publish(Events::PlayAudioEvent(line->AudioLocation));
}

// ---------------------------------------------------------------- pass, fail, stop

void TutorialStructure::ChallengeCompleted() {
    // Pass and fail exclude each other: whichever comes first sets its flag, and the other then
    // returns here or in ChallengeFailed.
    if (_passed || _failed) return;
    _passed = true;
    if (_staging) _staging->StopFrameAnimation();
    _onChallengeComplete.Invoke();
    SetActive(_moodMeter, false);
    SetActive(_talkButton, false);
    SetActive(_forceAnswerButton, false);
    Engine::Log::Info("Tutorial conversation completed");
    Publish(Events::StopListeningEvent());
    Publish(Events::ShutdownSpeechEngineEvent());
    Publish(Events::UnloadDialogueAudioEvent());
    // From here neither the end of a clip nor a finished answer can move the conversation.
    _audioSubscriptions.DisposeAll();
    PublishMusic(Events::StopAudioEvent(_music));
}

void TutorialStructure::ChallengeFailed() {
    if (_failed || _passed || !_startedUp) return;
    // Set before anything is published, so a handler that runs during these events already sees
    // the challenge as failed.
    _failed = true;
    Publish(Events::PlayAudioEvent("Audio/SFX/AudioFX_ID4"));
    Publish(Events::UnloadDialogueAudioEvent());
    SetActive(_gameOverView, true);
    StopChallenge();
}

// The part of ending shared by failure and quitting. It sets neither _passed nor _failed and
// leaves the dialogue audio to the callers, which both publish the unload event themselves.
void TutorialStructure::StopChallenge() {
    if (_staging) _staging->StopFrameAnimation();
    SetActive(_moodMeter, false);
    Publish(Events::StopListeningEvent());
    PublishMusic(Events::StopAudioEvent(_music));
    _audioSubscriptions.DisposeAll();
}

// ---------------------------------------------------------------- pause, resume, quit

void TutorialStructure::OnPaused(Events::PauseApplicationEvent&) {
    SetActive(_pauseView, true);
    // Stops the world's clock, while music and dialogue are paused by events of their own.
    // OnResume undoes the same steps.
    GetWorld().Clock().SetTimeScale(0);
    PublishMusic(Events::PauseAudioEvent(_music));
    Publish(Events::PauseCurrentDialogueEvent());
}

void TutorialStructure::OnResume(Events::ResumeApplicationEvent&) {
    SetActive(_pauseView, false);
    GetWorld().Clock().SetTimeScale(1);
    PublishMusic(Events::ResumeAudioEvent(_music));
    Publish(Events::PlayCurrentDialogueEvent());
}

void TutorialStructure::OnQuitChallenge(Events::QuitChallengeEvent&) {
    // Quitting may come from the pause view, where the time scale is 0; without this the world
    // would stay frozen afterwards.
    GetWorld().Clock().SetTimeScale(1);
    StopChallenge();
    Publish(Events::UnloadDialogueAudioEvent());
}

// ---------------------------------------------------------------- destruction

void TutorialStructure::OnDestroy() { _audioSubscriptions.DisposeAll(); }

// ---------------------------------------------------------------- helpers

const DialogueData* TutorialStructure::CurrentLine() const { return _reader ? _reader->CurrentDialoguePtr() : nullptr; }

// Without a store the result is an empty conversation, so callers find no blank words and need no
// null check. Otherwise it is a reference into the store's state, which code that waits has to
// copy from.
const DataContainers::RuntimeConversation& TutorialStructure::Conversation() const {
    if (!_app || !_app->Store()) return EmptyConversation();
    return _app->Store()->GetState().CurrentConversation;
}

// Scene references may be left unset; a null object is skipped.
void TutorialStructure::SetActive(Engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

// An empty _music means the tutorial has no music, so its play, pause, resume and stop events are
// all dropped here.
void TutorialStructure::PublishMusic(Events::GameEvent&& e) const {
    if (!_music.empty()) Publish(std::move(e));
}

// Callers pass temporaries, which die at the end of the calling statement, so a handler must not
// keep a reference to the event.
void TutorialStructure::Publish(Events::GameEvent&& e) const {
    if (auto* bus = Events::EventController::Instance(GetWorld())) bus->Publish(e);
}

}  // namespace Vell::ChallengeControllers
