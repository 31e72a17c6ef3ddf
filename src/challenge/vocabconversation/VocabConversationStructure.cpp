// Index: services and start-up; a line becomes current; audio end and
// Continue; talk preparation; Next; vocabulary questions; TOEIC questions;
// pass, fail, stop; pause, resume, quit; registration; helpers.
#include "challenge/vocabconversation/VocabConversationStructure.h"

#include <cmath>

#include "challenge/ConversationGenerator.h"
#include "challenge/ConversationReader.h"
#include "challenge/DialogueSpeaker.h"
#include "challenge/Failure.h"
#include "challenge/MoodController.h"
#include "challenge/questions/ChallengeReport.h"
#include "challenge/questions/TOEICQuestionView.h"
#include "content/utilities/StringExtensions.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/text/RichTextLabel.h"
#include "persistence/GameDataManager.h"
#include "persistence/IUserDataManager.h"
#include "services/events/Events.h"
#include "store/App.h"
#include "store/thunks/UserDataActionCreators.h"

namespace Vell::ChallengeControllers {

using DataContainers::DialogueData;
using DataContainers::DialogueType;
using ChallengeUtility::StringExtensions;

namespace {
const Engine::Color Black = Engine::Color::Black();
const Engine::Color Transparent = Engine::Color::Clear();
constexpr float ResetColorSeconds = 0.1f;
constexpr float KeyWordFadeSeconds = 0.3f;
constexpr float FirstWordFlashSeconds = 1.0f;
// These become holdSeconds in ResultFor. The wrong answer gets the longer time, and its text also
// names the right option.
constexpr double RightHoldSeconds = 1.0;
constexpr double WrongHoldSeconds = 3.0;
constexpr double ToeicCloseSeconds = 1.0;

// A plain, case-sensitive substring test, so "art" is found in "start". The empty part is ruled
// out first because std::string::find reports an empty string at position 0, which would make an
// empty blank word match each line.
bool Contains(const std::string& text, const std::string& part) { return !part.empty() && text.find(part) != std::string::npos; }
}  // namespace

// ---------------------------------------------------------------- services and start-up

void VocabConversationStructure::Inject(Engine::Di::Container& container) {
    ConversationStructure::Inject(container);
    // The starting point for TimeTaken, noted here so that the time before Start counts too.
    _sceneLoadedAt = GetWorld().Clock().Time();
}

void VocabConversationStructure::Start() {
    // Used when Inject has not set the time. The test is for a missing value, so a recorded time
    // of 0 is kept.
    if (!_sceneLoadedAt) _sceneLoadedAt = GetWorld().Clock().Time();
    // Generated before the base class starts, so the questions are in place if start-up already
    // brings a line to the screen. Without a generator _content stays as it was, and
    // DisplayVocabTest finds no questions if that is empty.
    if (_convGenerator) _content = _convGenerator->GenerateConversation();
    ConversationStructure::Start();
    // When the base start-up did not complete, the steps below, which use _gameDataManager
    // unchecked, are left out.
    if (!HasStarted()) return;
    // The vocabulary and skills come from the generator's conversation itself.
    _gameDataManager->SetVocabLearnedList(_content.VocabLearned);
    _gameDataManager->SetSkillsLearnedList(_content.SkillLearned);
    _answers.Configure(this, _layoutGroup, _answerCellTemplate);
    // TOEIC answers have their own cells inside the question view. A scene that sets no TOEIC
    // template gets the ordinary answer template for both kinds.
    if (_toeicQuestionView) _toeicAnswers.Configure(this, _toeicQuestionView->AnswerContainer(),
                              _toeicAnswerCellTemplate.Empty() ? _answerCellTemplate : _toeicAnswerCellTemplate);
    SetActive(_questionPanel, false);
}

void VocabConversationStructure::OnDestroy() { _audioSubscriptions.DisposeAll(); }

// ---------------------------------------------------------------- a line becomes current

void VocabConversationStructure::ReaderDialogueChanged(const DialogueData& line) {
    // The new line's audio has not ended yet; OnResume reads this flag to decide whether to play
    // on.
    _audioPlaybackFinished = false;
    if (_staging) _staging->playAnimationForCurrentDialogue(line);
    SetActive(_moodMeter, true);
    // Music changes only when a line names a different track, and a line without one keeps what is
    // playing. Lines with "a", "", "a", "b" publish two play events, one for "a" and one for "b".
    if (!line.BGM.empty() && line.BGM != _currentBGM) {
        Engine::Log::Info("New BGM: " + line.BGM);
        _currentBGM = line.BGM;
        Publish(Events::PlayAudioEvent(_currentBGM));
    }
    if (line.Type == DialogueType::Read) {
        RestartFrameAnimationIfFrames(&line);
        SetActive(_talkButton, false);
        SetActive(_forceAnswerButton, false);
    } else {
        Publish(Events::PlayViaConvStructEvent());
    }
    // These lines go on without a button: when their audio ends, a TOEIC line opens its question
    // and a line with no English text moves to the next one.
    if (line.English.empty() || line.Type == DialogueType::Toeic_LR_Test) {
        Publish(Events::HideAllBtnsEvent());
    } else {
        Publish(Events::ShowPauseBtnEvent());
    }
}

// ---------------------------------------------------------------- audio end and Continue

void VocabConversationStructure::OnAudioFinishedPlaying(Events::AudioFinishedPlayingEvent&) {
    _lineAudioPlaying = false;
    if (_staging) _staging->ClearReferenceAudioPause();
    _audioPlaybackFinished = true;
    const DialogueData* line = CurrentLine();
    if (!line) return;
    // The question opens by itself: this event leads to OnContinueToTalk, just as a press of
    // Continue would, and DisplayToeicQuestion follows from there.
    if (line->Type == DialogueType::Toeic_LR_Test) {
        Publish(Events::ContinueToTalkEvent());
        return;
    }
    // In listen-only mode, or with no text to read, there is nothing to wait for, so the
    // conversation moves on as soon as the audio ends.
    if (_cantPlayNow || line->English.empty()) {
        if (_staging) {
            _staging->StopFrameAnimation();
            _staging->HideAnimationLayer();
        }
        _reader->NextDialogue();
        return;
    }
    // Other lines stay on screen after their audio until Continue is pressed; OnContinueToTalk
    // then chooses the next step by the line's type.
    StopFrameAnimationIfFrames(line);
    Publish(Events::ShowContinueBtnEvent());
}

// Decides what follows a line once it has been heard: speaking, a question, or the next line. Late
// events are dropped after a pass or a failure, and without a current line only the buttons are
// hidden.
void VocabConversationStructure::OnContinueToTalk(Events::ContinueToTalkEvent&) {
    if (!_startedUp || _passed || _failed) return;
    Publish(Events::HideAllBtnsEvent());
    const DialogueData* current = CurrentLine();
    if (!current) return;
    // Copied because the steps below can move the reader on, after which the pointer may no longer
    // stand for this line.
    const DialogueData line = *current;
    if (_staging) _staging->StopMidSentenceDimming();
    // Puts back words that an earlier highlight or fade had coloured, before the new step marks
    // its own.
    _textAnimations->FadeAllWordColor(Black, ResetColorSeconds);
    const auto level = _userDataManager->targetTOEICLevel();
    switch (line.Type) {
        case DialogueType::Spoken:
            // The learner speaks the line only at the TOEIC_730 target. At other targets the same
            // Spoken line is handled as a vocabulary question.
            if (level == DataContainers::TargetTOEICLevel::TOEIC_730) {
                SetActive(_talkButton, true);
                Publish(Events::ShowTalkBtnEvent());
                _textAnimations->FlashWordColor(0, Black, _highlighter->HighlightColor(), FirstWordFlashSeconds);
                _bubble->DisplayDialogue(line, &Conversation().BlankWords, _gameDataManager->SecondLevel());
                HighlightKeyWords(line);
            } else {
                DisplayVocabTest();
            }
            return;
        case DialogueType::Read:
            // A Read line needs no answer, so Continue goes straight on. It takes the same route
            // as a button press, which also stores a speech percentage.
            NextBtnCallback();
            return;
        case DialogueType::VocabTest:
            DisplayVocabTest();
            return;
        case DialogueType::Toeic_LR_Test:
            DisplayToeicQuestion();
            return;
    }
}

// Colours the conversation's blank words in the line. The indexes are counted in the text without
// tags, and a line with none of the blank words is left as it is.
void VocabConversationStructure::HighlightKeyWords(const DialogueData& line) {
    const std::vector<int> keyWords = StringExtensions::GetKeyWordIndexes(
        StringExtensions::GetEnglishTextWithOutTags(line.English), Conversation().BlankWords);
    for (int k : keyWords) _textAnimations->FadeWordColor(k, _highlighter->HighlightColor(), KeyWordFadeSeconds);
}

// ---------------------------------------------------------------- talk preparation

Engine::Task VocabConversationStructure::TalkPreparation() {
    // A copy: the reader may move on while this task waits.
    const DialogueData line = *CurrentLine();
    const std::vector<std::string> blankWords = Conversation().BlankWords;
    _textAnimations->StopAllAnimations();
    const std::vector<int> keyWords =
        StringExtensions::GetKeyWordIndexes(StringExtensions::GetEnglishTextWithOutTags(line.English), blankWords);
    for (int k : keyWords) _textAnimations->FadeWordColor(k, Transparent, KeyWordFadeSeconds);
    // Waits exactly as long as the fade, so the animator learns the key words once they have gone
    // from view.
    co_await Engine::WaitForSeconds{KeyWordFadeSeconds};
    RestartFrameAnimationIfFrames(&line);
    _wordSpokenAnimator->SetKeyWordInfo(keyWords);
}

// ---------------------------------------------------------------- Next

bool VocabConversationStructure::Failed() const {
    // Also counts a failure that the mood meter already reports while _failed is not yet set, so
    // NextBtnCallback does not move on in between.
    auto* meter = _mood ? _mood->Meter() : nullptr;
    return _failed || (meter && meter->checkIfChallengeFailed());
}

// The common way forward: the button, Read lines, answered questions and skipped questions all
// come through here. Each call stores one percentage, whatever the type of line, and
// AverageSpeechScore later averages them all.
void VocabConversationStructure::NextBtnCallback() {
    if (!_startedUp) return;
    // Stored before the reader moves, because moving past the last line can end the conversation
    // and have the score worked out.
    _correctWordsPercentages.push_back(_speaker->getCorrectWordsSpokenPercentage());
    // After a pass or a failure, or with no line left, the reader stays put and listening is
    // stopped.
    if (CurrentLine() && !Failed() && !_passed) {
        _reader->NextDialogue();
    } else {
        Publish(Events::StopListeningEvent());
    }
    SetActive(_nextButtonGO, false);
}

// ---------------------------------------------------------------- vocabulary questions

void VocabConversationStructure::NameQuestionText(bool toeic) {
    // Swaps the name "QuestionText" between the vocabulary label and the TOEIC label, so that
    // looking it up by name finds the one in use; the other is called "QuestionTextIdle"
    // meanwhile.
    Engine::RichTextLabel* toeicText = _toeicQuestionView ? _toeicQuestionView->QuestionTextObject() : nullptr;
    if (_questionTextObject) _questionTextObject->Owner().SetName(toeic ? "QuestionTextIdle" : "QuestionText");
    if (toeicText && toeicText != _questionTextObject) toeicText->Owner().SetName(toeic ? "QuestionText" : "QuestionTextIdle");
}

void VocabConversationStructure::ShowQuestionText(const std::string& text) {
    NameQuestionText(false);
    if (_questionTextObject) _questionTextObject->SetText(text);
}

void VocabConversationStructure::DisplayVocabTest() {
    const DialogueData* current = CurrentLine();
    if (!current) return;
    const DialogueData line = *current;
    const auto& questions = _content.VocabTestQuestions;
    // With all questions used up, or none generated, the line is skipped so that the conversation
    // does not stall.
    if (vocab_question_index >= static_cast<std::int32_t>(questions.size())) {
        Engine::Log::Error("Error: VocabTestQuestions index out of range / all asked");
        NextBtnCallback();
        return;
    }
    const auto& blankWords = Conversation().BlankWords;
    const auto& question = questions[static_cast<size_t>(vocab_question_index)];
    // The bounds test has to come first, as && then keeps the index from being used past the end
    // of the list.
    if (blankwords_index < static_cast<std::int32_t>(blankWords.size()) &&
        Contains(line.English, blankWords[static_cast<size_t>(blankwords_index)])) {
        _bubble->DisplayDialogue(line, &blankWords, _gameDataManager->SecondLevel());
        HighlightKeyWords(line);
        ShowQuestionText(question.QuestionDescription.English);
        SetActive(_questionPanel, true);
        _answers.Show(question, [this](int i, const DataContainers::Question& q, Engine::GameObject* cell) {
            OptionButtonPressed(i, q, cell);
        });
        // Both counters advance when the question is shown, not when it is answered, so a wrong
        // answer does not bring the question back.
        ++blankwords_index;
        ++vocab_question_index;
        Engine::Log::Info("Inc blankwords index: " + std::to_string(blankwords_index) +
                          "vocab_question_index: " + std::to_string(vocab_question_index));
        return;
    }
    // The line holds the question's own text but not the awaited blank word: the question counts
    // as used, while blankwords_index stays and the same word is looked for in later lines.
    if (Contains(line.English, question.QuestionDescription.English)) ++vocab_question_index;
    NextBtnCallback();
}

// Turns a chosen index into the text, colours and display time for its cell. With options "a" and
// "b" and CorrectOption 1, index 1 gives the right-answer text for 1 s, and index 0 gives a text
// naming "b" for 3 s.
ChallengeUtility::AnswerCells::Result VocabConversationStructure::ResultFor(int index,
                                                                            const DataContainers::Question& question) const {
    ChallengeUtility::AnswerCells::Result result;
    result.right = index == question.CorrectOption;
    result.correctColor = _correctAnswerColor;
    result.wrongColor = _wrongAnswerColor;
    if (result.right) {
        result.text = "正解！";
        result.holdSeconds = RightHoldSeconds;
    } else {
        // A negative CorrectOption becomes a huge number in this cast and fails the size test like
        // one past the end, so the text shows empty quotes and no option is read out of range.
        const auto correct = static_cast<size_t>(question.CorrectOption);
        result.text = "残念！「" + (correct < question.Options.size() ? question.Options[correct].OptionDescription : "") + "」が正解";
        result.holdSeconds = WrongHoldSeconds;
    }
    return result;
}

void VocabConversationStructure::OptionButtonPressed(int index, const DataContainers::Question& question,
                                                     Engine::GameObject* cell) {
    if (!_startedUp || _passed || _failed) return;
    Engine::Log::Info("pressed option: " + std::to_string(index) + "Correct option: " + std::to_string(question.CorrectOption));
    // Disabled before anything else happens, so a second press cannot change the mood or move the
    // conversation on twice.
    _answers.DisableAll();
    auto result = ResultFor(index, question);
    // Read now, because result is moved into ShowResult below while the mood and the sound still
    // depend on it.
    const bool right = result.right;
    // The follow-up clears the cells before moving on, so the old answers are gone when the next
    // line or question appears.
    _answers.ShowResult(cell, std::move(result), [this] {
        // Only the answers on screen carry the names AnswerButton1..N.
        _answers.Clear();
        SetActive(_questionPanel, false);
        NextBtnCallback();
    });
    // A right answer counts as 100 and a wrong one as 0. If that fails the challenge,
    // NextBtnCallback sees it and stops listening where it would have moved on.
    _mood->UpdateMood(right ? 100.0f : 0.0f);
    Publish(Events::PlayAudioEvent(right ? "Audio/SFX/AudioFX_ID5" : "Audio/SFX/AudioFX_ID6"));
}

// ---------------------------------------------------------------- TOEIC questions

void VocabConversationStructure::DisplayToeicQuestion() {
    const auto& questions = Conversation().ToeicLRQuestions;
    // Without a view or a remaining question the line is skipped, so the conversation carries on.
    if (!_toeicQuestionView || toeic_question_index >= static_cast<std::int32_t>(questions.size())) {
        Engine::Log::Error("Error: ToeicLRQuestions index out of range / all asked");
        NextBtnCallback();
        return;
    }
    // The counter moves on as the question is taken, so each one is shown once, in list order.
    const auto& toeic = questions[static_cast<size_t>(toeic_question_index++)];
    TOEICQuestionView& view = *_toeicQuestionView;
    NameQuestionText(true);
    view.SetQuestionImage(toeic.ImagePathEN, false);
    view.SetQuestionImage(toeic.ImagePathJP, true);
    view.SetQuestionText(toeic.Question.QuestionDescription.English, false);
    view.SetQuestionText(toeic.Question.QuestionDescription.Japanese, true);
    // Removes the explanation left by the previous question; the new one is filled in after an
    // answer.
    view.SetExplanationText("");
    view.Owner().SetActive(true);
    view.TranslateTOEICQuestionButtonCallback(false);
    // Open from now until the explanation is closed. Option presses and HideAnswerExplanationPanel
    // both do nothing without this flag.
    _toeicOpen = true;
    _toeicAnswers.Show(toeic.Question, [this](int i, const DataContainers::Question& q, Engine::GameObject* cell) {
        OnToeicOptionPressed(i, q, cell);
    });
}

// Works like OptionButtonPressed, except that the result is followed by an explanation and the
// conversation waits there. HideAnswerExplanationPanel is what moves it on.
void VocabConversationStructure::OnToeicOptionPressed(int index, const DataContainers::Question& question,
                                                      Engine::GameObject* cell) {
    if (!_startedUp || _passed || _failed || !_toeicOpen) return;
    Engine::Log::Info("pressed option: " + std::to_string(index) + "Correct option: " + std::to_string(question.CorrectOption));
    _toeicAnswers.DisableAll();
    auto result = ResultFor(index, question);
    const bool right = result.right;
    // Copied, and captured by value below, because the callback may run after this method has
    // returned and must not rely on the question reference.
    const std::string explanation = right ? question.CorrectAnswerText : question.WrongAnswerText;
    _toeicAnswers.ShowResult(cell, std::move(result), [this, explanation] {
        // The mood change below may already have failed the challenge; the explanation then stays
        // hidden.
        if (_failed || !_toeicQuestionView) return;
        _toeicQuestionView->SetExplanationText(explanation);
        _toeicQuestionView->ShowExplanationPanel();
    });
    _mood->UpdateMood(right ? 100.0f : 0.0f);
    Publish(Events::PlayAudioEvent(right ? "Audio/SFX/AudioFX_ID5" : "Audio/SFX/AudioFX_ID6"));
}

void VocabConversationStructure::HideAnswerExplanationPanel() {
    if (!_toeicOpen || !_toeicQuestionView) return;
    // Cleared first, so a second press while the view is closing does not start another
    // CloseToeicView, which would skip a line.
    _toeicOpen = false;
    _toeicQuestionView->HideExplanationPanel();
    StartTask(CloseToeicView(), "CloseToeicView");
}

// Leaves the view up for one more second, then removes the answers, hides the view and only then
// moves on, so the next line does not appear behind the old question.
Engine::Task VocabConversationStructure::CloseToeicView() {
    co_await Engine::WaitForSeconds{ToeicCloseSeconds};
    _toeicAnswers.Clear();
    if (_toeicQuestionView) _toeicQuestionView->Owner().SetActive(false);
    NextBtnCallback();
}

// ---------------------------------------------------------------- pass, fail, stop

std::int64_t VocabConversationStructure::AverageSpeechScore() {
    double sum = 0;
    for (float p : _correctWordsPercentages) sum += p;
    // The empty case is handled apart to avoid dividing 0 by 0. For 80, 90 and 100 the sum is 270
    // and the mean 90.
    const double mean = _correctWordsPercentages.empty() ? 0 : sum / static_cast<double>(_correctWordsPercentages.size());
    // The list is emptied along with the reading, so a second call would return 0.
    // ChallengeCompleted and ChallengeFailed therefore call this once each and keep the result.
    _correctWordsPercentages.clear();
    return ChallengeUtility::RoundHalfToEven(mean);
}

std::int64_t VocabConversationStructure::TimeTaken() const {
    // Measured from the time noted in Inject or Start; a start at 12.0 and an end at 95.2 give
    // 83.2, reported as 83.
    return ChallengeUtility::RoundHalfToEven(GetWorld().Clock().Time() - _sceneLoadedAt.value_or(0));
}

void VocabConversationStructure::ChallengeCompleted() {
    if (_passed || _failed) return;
    // Set before the result is sent or listeners are told, so a handler that calls back in finds
    // the challenge already passed.
    _passed = true;
    const std::int64_t score = AverageSpeechScore();
    const std::int64_t timeTaken = TimeTaken();
    const auto levelId = _gameDataManager->CurrentLevelID();
    Engine::Log::Info("Challenge completed, CurrentLevel ID: " + levelId.value_or("") + " timeTaken: " +
                      std::to_string(timeTaken));
    ChallengeUtility::SendChallengeResult(_backend, "CHALLENGE_PASS", levelId, score, timeTaken,
                                          "ERROR: LogEventRequest_CHALLENGE_PASS - ");
    if (_staging) _staging->StopFrameAnimation();
    _onChallengeComplete.Invoke();
    SetActive(_moodMeter, false);
    auto& state = _app->Store()->GetState();
    const auto& conversation = state.CurrentConversation;
    // Completion is dispatched to the store, and the learned words, the skills and the latest
    // challenge are then added through the user data manager. StopChallenge comes after all of
    // this.
    _app->Dispatch(Actions::UserDataActionCreators::CreateCompleteChallengeAction(
        state.SelectedChallenge, conversation.NumberOfDifficultyLevels, _backend));
    _userDataManager->addDataToVocabLearnedList(conversation.VocabLearned);
    _userDataManager->AddNewSkills(conversation.SkillsLearned);
    _userDataManager->SetMostRecentlyCompletedChallenge(_gameDataManager->CurrentLevelID());
    StopChallenge();
}

void VocabConversationStructure::ChallengeFailed() {
    if (_failed || _passed || !_startedUp) return;
    _failed = true;
    const std::int64_t score = AverageSpeechScore();
    const std::int64_t timeTaken = TimeTaken();
    // Read before ClearData below, since the report and the log still need the level.
    const auto levelId = _gameDataManager->CurrentLevelID();
    Engine::Log::Info("Challenge failed, CurrentLevel ID: " + levelId.value_or("") + " timeTaken: " +
                      std::to_string(timeTaken));
    ChallengeUtility::SendChallengeResult(_backend, "CHALLENGE_FAIL", levelId, score, timeTaken,
                                          "ERROR: LogEventRequest_CHALLENGE_FAIL: ");
    Publish(Events::PlayAudioEvent("Audio/SFX/AudioFX_ID4"));
    SetActive(_gameOverView, true);
    _gameDataManager->ClearData();
    StopChallenge();
}

// The ending shared by pass, failure and quitting. It sets neither _passed nor _failed; callers
// that need a flag set it beforehand.
void VocabConversationStructure::StopChallenge() {
    // Keeps a later OnResume from asking for the line's audio again after it has been unloaded.
    _lineAudioPlaying = false;
    if (_staging) _staging->StopFrameAnimation();
    SetActive(_moodMeter, false);
    // Listening is ended before the engine behind it is shut down.
    Publish(Events::StopListeningEvent());
    Publish(Events::ShutdownSpeechEngineEvent());
    if (!_currentBGM.empty()) Publish(Events::StopAudioEvent(_currentBGM));  // no line gave music
    Publish(Events::UnloadDialogueAudioEvent());
    DropAudioSubscriptions();
}

// ---------------------------------------------------------------- pause, resume, quit

void VocabConversationStructure::OnPaused(Events::PauseApplicationEvent&) {
    SetActive(_pauseView, true);
    // Stops the world's clock; the dialogue audio is paused by the separate event below.
    GetWorld().Clock().SetTimeScale(0);
    Publish(Events::PauseCurrentDialogueEvent());
}

void VocabConversationStructure::OnResume(Events::ResumeApplicationEvent&) {
    SetActive(_pauseView, false);
    GetWorld().Clock().SetTimeScale(1);
    // Audio is continued only if a line was in the middle of playing. If it had already ended,
    // playing it again would lead to a second end event and could move the conversation on by
    // itself.
    if (_lineAudioPlaying && !_audioPlaybackFinished) Publish(Events::PlayCurrentDialogueEvent());
}

void VocabConversationStructure::OnQuitChallenge(Events::QuitChallengeEvent&) {
    // Quitting may come from the pause view with the time scale at 0, and the world would
    // otherwise stay frozen.
    GetWorld().Clock().SetTimeScale(1);
    if (_gameDataManager) _gameDataManager->ClearData();
    StopChallenge();
}

// ---------------------------------------------------------------- registration

void VocabConversationStructure::Describe(Engine::ComponentDescriber<VocabConversationStructure>& d) {
    using Self = VocabConversationStructure;
    // The strings are the names the registry knows, so a member can be renamed without touching
    // them, while changing a string changes the registered name. The fields and methods taken from
    // ConversationStructure are listed here together with this class's own.
    d.Field("nextButtonGO", &Self::_nextButtonGO)
        .Field("talkButton", &Self::_talkButton)
        .Field("forceAnswerButton", &Self::_forceAnswerButton)
        .Field("moodMeter", &Self::_moodMeter)
        .Field("gameOverView", &Self::_gameOverView)
        .Field("pauseView", &Self::_pauseView)
        .Field("speechLimitView", &Self::_speechLimitView)
        .Field("convGenerator", &Self::_convGenerator)
        .Field("speechBubble", &Self::_speechBubble)
        .Field("wordHighlighter", &Self::_wordHighlighter)
        .Field("animatedWordHighlighter", &Self::_animatedWordHighlighter)
        .Field("onChallengeComplete", &Self::_onChallengeComplete)
        .Field("layoutGroup", &Self::_layoutGroup)
        .Field("answerCellTemplate", &Self::_answerCellTemplate)
        .Field("toeicAnswerCellTemplate", &Self::_toeicAnswerCellTemplate)
        .Field("correctAnswerColor", &Self::_correctAnswerColor)
        .Field("wrongAnswerColor", &Self::_wrongAnswerColor)
        .Field("toeicQuestionView", &Self::_toeicQuestionView)
        .Field("questionPanel", &Self::_questionPanel)
        .Field("questionTextObject", &Self::_questionTextObject)
        .Method("talkButtonTouchBegin", &Self::talkButtonTouchBegin)
        .Method("talkButtonTouchEnded", &Self::talkButtonTouchEnded)
        .Method("NextBtnCallback", &Self::NextBtnCallback)
        .Method("ForceButtonPressed", &Self::ForceButtonPressed)
        .Method("CantSpeakNow", &Self::CantSpeakNow)
        .Method("TalkBtnCallback", &Self::TalkBtnCallback)
        .Method("HideAnswerExplanationPanel", &Self::HideAnswerExplanationPanel);
}

}  // namespace Vell::ChallengeControllers
