/*
 * Runs one voice-mail question round from scene start to pass or fail. Start prepares the shared
 * state and sets _startedUp last; until then the start button and the answers are ignored.
 * DisplayNextQuestion and OptionButtonPressed then hand control to each other through callbacks
 * given to _answers, taking questions off the reader's queue until it is empty and
 * CompleteChallenge runs. _successfullyCompletedChallenge begins true and is cleared by a wrong
 * answer, so it carries the verdict across the questions.
 */
#include "challenge/voicemail/VoiceMailStructure.h"

#include "challenge/questions/ChallengeReport.h"
#include "challenge/voicemail/VoiceMailReader.h"
#include "content/utilities/StringExtensions.h"
#include "effects/OptionButton.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/ui/text/RichTextLabel.h"
#include "persistence/GameDataManager.h"
#include "persistence/IUserDataManager.h"
#include "services/events/Events.h"
#include "store/App.h"
#include "store/thunks/UserDataActionCreators.h"

namespace Vell::ChallengeControllers {

namespace {

constexpr float ResultFontSize = 30;
constexpr double ResultHoldSeconds = 2.0;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not replaced again. With "a<br>b" the match is at 1, the text becomes "a\nb" and the search
    // goes on from 2. The pattern must not be empty, as an empty one matches at every position.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

void VoiceMailStructure::Start() {
    if (!FindCollaborators()) return;
    _reader = Owner().GetComponent<ChallengeUtility::VoiceMailReader>();
    // A missing reader or a failed load returns before _startedUp is set, which leaves the scene
    // inert.
    if (!_reader || !_reader->Load()) {
        ReportFailure("VoiceMailStructure: a VoiceMailReader with the voice mail must be beside it");
        return;
    }
    // NextBtnOnGameOverCallback raises this same event, so both ways of finishing end in
    // ChallengeCompleted.
    _reader->OnVoiceMailFinished().AddListener([this] { ChallengeCompleted(); }).AddTo(Disposables());
    _gameDataManager->SetVocabLearnedList(_content.VocabLearned);
    _gameDataManager->SetSkillsLearnedList(_content.SkillLearned);
    if (!_readingChallenge) {
        SetBarDisabled(true);
        _isPaused = true;
    }
    _gameDataManager->addDialogueToConversation(_content.OpeningDialogue);
    // The level ID is read when the event is raised, not here.
    _onChallengeComplete
        .AddListener([this] { _userDataManager->SetMostRecentlyCompletedChallenge(_gameDataManager->CurrentLevelID()); })
        .AddTo(Disposables());
    SubscribeToBus();
    SetActive(_readingTextPanel, false);
    _startedUp = true;
}

void VoiceMailStructure::OnStartClicked() {
    // A second click would take another question off the queue and skip the one on show.
    if (!_startedUp || _startClicked) return;
    _startClicked = true;
    SetActive(_startScreen, false);
    if (_readingChallenge) {
        if (_readingDocumentText) _readingDocumentText->SetText(ReplaceAll(_content.OpeningDialogue.English, "<br>", "\n"));
    } else {
        PlayMessage();
    }
    DisplayNextQuestion();
}

void VoiceMailStructure::DisplayNextQuestion() {
    auto& queue = _reader->TotalQuestions();
    if (queue.empty()) {
        CompleteChallenge();
        return;
    }
    // A copy, because pop_front destroys the element that front refers to.
    const DataContainers::Question question = queue.front();
    queue.pop_front();
    if (_questionTextObject) _questionTextObject->SetText(question.QuestionDescription.English);
    if (_questionTextJPObject) _questionTextJPObject->SetText(question.QuestionDescription.Japanese);
    const bool hasReading = !question.ReadingText.empty();
    if (_readingTextObject) _readingTextObject->SetText(question.ReadingText);
    SetActive(_readingTextPanel, hasReading);
    _answers.Show(question, [this](int index, const DataContainers::Question& q, Engine::GameObject* cell) {
        OptionButtonPressed(index, q, cell);
    });
}

void VoiceMailStructure::OptionButtonPressed(int index, const DataContainers::Question& question, Engine::GameObject* cell) {
    if (!_startedUp || _completed) return;
    // Comes first so that no second answer is scored while the result is on display.
    _answers.DisableAll();
    ChallengeUtility::AnswerCells::Result result;
    // With CorrectOption 2, a press of 2 shows CorrectAnswerText; a press of 0 shows
    // WrongAnswerText and clears the flag for the rest of the round, since nothing here sets it
    // back.
    result.right = index == question.CorrectOption;
    result.fontSize = ResultFontSize;
    result.holdSeconds = ResultHoldSeconds;
    result.correctColor = _correctAnswerColor;
    result.wrongColor = _wrongAnswerColor;
    if (result.right) {
        Engine::Log::Info("Correct Answer");
        result.text = question.CorrectAnswerText;
    } else {
        Engine::Log::Info("False Answer");
        result.text = question.WrongAnswerText;
        _successfullyCompletedChallenge = false;
    }
    _answers.ShowResult(cell, std::move(result), [this] { DisplayNextQuestion(); });
}

void VoiceMailStructure::CompleteChallenge() {
    if (_completed) return;
    // Set before any event goes out, so a listener that leads back here finds the work already
    // claimed.
    _completed = true;
    _answers.Clear();
    SetActive(_readingTextPanel, false);
    Publish(Events::StopAudioEvent(_menuBGM));
    const std::int64_t timeTaken = TimeTaken();
    if (!_readingChallenge) {
        Publish(Events::PauseCurrentDialogueEvent());
        Publish(Events::UnloadDialogueAudioEvent());
        _isPaused = true;
        ShowMessageButtons(false);
        SetBarDisabled(true);
    }
    // Taken before the failing branch calls ClearData, so the log and the sent result share one
    // ID. A missing ID is logged as empty text but passed on still missing.
    const auto levelId = _gameDataManager->CurrentLevelID();
    const std::string levelText = levelId.value_or("");
    if (_successfullyCompletedChallenge) {
        _passed = true;
        Engine::Log::Info("Challenge completed, CurrentLevel ID: " + levelText + " timeTaken: " + std::to_string(timeTaken));
        _onChallengePassed.Invoke();
        _onChallengeComplete.Invoke();
        _userDataManager->AddNewSkills(_content.SkillLearned);
        _app->Dispatch(Actions::UserDataActionCreators::CreateCompleteChallengeAction(
            _app->Store()->GetState().SelectedChallenge, 1, _backend));
        ChallengeUtility::SendChallengeResult(_backend, "CHALLENGE_PASS", levelId, 100, timeTaken,
                                              "ERROR: LogEventRequest_CHALLENGE_PASS - ");
    } else {
        _failed = true;
        Engine::Log::Info("Challenge failed, CurrentLevel ID: " + levelText + " timeTaken: " + std::to_string(timeTaken));
        // _onChallengeComplete is not raised in this branch; that waits for the Next button of
        // this view.
        SetActive(_gameOverView, true);
        _gameDataManager->ClearData();
        Publish(Events::PlayAudioEvent("Audio/SFX/AudioFX_ID4"));
        ChallengeUtility::SendChallengeResult(_backend, "CHALLENGE_FAIL", levelId, 100, timeTaken,
                                              "ERROR: LogEventRequest_CHALLENGE_FAIL - ");
    }
    _userDataManager->addDataToVocabLearnedList(_content.VocabLearned);
}

void VoiceMailStructure::NextBtnOnGameOverCallback() {
    if (_reader) _reader->OnVoiceMailFinished().Invoke();
}

// After a failure this is where _onChallengeComplete is raised, as CompleteChallenge raises it
// only on a pass.
void VoiceMailStructure::ChallengeCompleted() {
    Publish(Events::StopListeningEvent());
    _onChallengeComplete.Invoke();
    _audioSubscriptions.DisposeAll();
}

}  // namespace Vell::ChallengeControllers
