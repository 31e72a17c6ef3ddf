/*
 * Runs the word test from the start click to a pass or a fail. Start prepares the reader, the pool
 * and the gate that presses depend on. From then on DisplayNextQuestion and OptionButtonPressed
 * take turns: the first takes one entry off the reader's queue and shows a pool question, the
 * second marks the answer and passes the first on as the callback of the result display. The loop
 * ends in ChallengeCompleted or ChallengeFailed, whose shared flags let just one of them take
 * effect, and both finish in StopChallenge.
 */
#include "challenge/vocabtest/VocabTestStructure.h"

#include <stdexcept>

#include "challenge/MoodController.h"
#include "challenge/presentation/PresentationInterfaces.h"
#include "challenge/questions/ChallengeReport.h"
#include "challenge/questions/RandomExtensions.h"
#include "challenge/voicemail/VoiceMailReader.h"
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
constexpr double RightHoldSeconds = 1.0;
constexpr double WrongHoldSeconds = 3.0;
}  // namespace

void VocabTestStructure::Start() {
    if (!FindCollaborators()) return;
    _reader = Owner().GetComponent<ChallengeUtility::VoiceMailReader>();
    _mood = Owner().GetComponent<ChallengeUtility::MoodController>();
    // Load is called here because the reader's own Start may not have run yet; if it has, the call
    // returns true at once and leaves the queue as it is.
    if (!_reader || !_reader->Load() || !_mood) {
        ReportFailure("VocabTestStructure: a VoiceMailReader with the voice mail and a MoodController must be beside it");
        return;
    }
    _reader->OnVoiceMailFinished().AddListener([this] { ChallengeCompleted(); }).AddTo(Disposables());
    if (!_readingChallenge) SetBarDisabled(true);
    _isPaused = true;
    _gameDataManager->addDialogueToConversation(_content.OpeningDialogue);
    _onChallengeComplete
        .AddListener([this] { _userDataManager->SetMostRecentlyCompletedChallenge(_gameDataManager->CurrentLevelID()); })
        .AddTo(Disposables());
    SubscribeToBus();
    // DisplayNextQuestion writes one VocabLearned entry per question by index, so with 5 Questions
    // and 4 entries the fifth write would run past the end.
    if (_content.Questions.size() != _content.VocabLearned.size()) {
        ReportFailure("Questions.Length must be equal to VocabLearned.Length!");
        return;
    }
    if (_shuffle) {
        _shuffle(_content.VocabTestQuestions);
    } else {
        auto rng = ChallengeUtility::Random::SeededFromClock();
        ChallengeUtility::RandomExtensions::Shuffle(rng, _content.VocabTestQuestions);
    }
    _gameDataManager->SetVocabLearnedList(_content.VocabLearned);
    _gameDataManager->SetSkillsLearnedList(_content.SkillLearned);
    // Set last, so after any early return above, start clicks and option presses stay without
    // effect.
    _startedUp = true;
}

void VocabTestStructure::OnStartClicked() {
    // A second click would take another entry off the queue and replace a question that has not
    // been answered.
    if (!_startedUp || _startClicked) return;
    _startClicked = true;
    SetActive(_startScreen, false);
    if (_readingChallenge) {
        if (_readingDocumentText) _readingDocumentText->SetText(_content.OpeningDialogue.English);
    } else {
        PlayMessage();
    }
    DisplayNextQuestion();
}

// Null when no mood meter is set or its object lacks the component; the test then cannot fail on
// mood.
ChallengeUtility::IMoodMeter* VocabTestStructure::Meter() const {
    return _moodMeter ? _moodMeter->GetComponent<ChallengeUtility::IMoodMeter>() : nullptr;
}

void VocabTestStructure::DisplayNextQuestion() {
    if (_passed || _failed) return;
    // Checked before the queue, so a last answer that empties the meter fails the test although no
    // question is left.
    if (auto* meter = Meter(); meter && meter->checkIfChallengeFailed()) {
        ChallengeFailed();
        return;
    }
    auto& queue = _reader->TotalQuestions();
    if (queue.empty()) {
        ChallengeCompleted();
        return;
    }
    // The entry itself is discarded, as the queue only counts. With 3 Questions, calls one to
    // three show pool entries 0, 1 and 2, and the fourth finds the queue empty and passes.
    queue.pop_front();
    if (_content.VocabTestQuestions.size() < _content.Questions.size()) {
        ReportFailure("VocabTestQuestions.Length cannot be less than Questions.Length. Add more VocabTestQuestions");
        return;
    }
    // Stays in range because it grows by one per entry taken off the queue, and both the pool and
    // VocabLearned hold at least as many entries as Questions, given that the reader holds the
    // same voice mail.
    const auto index = static_cast<size_t>(questionIndex);
    const DataContainers::Question question = _content.VocabTestQuestions[index];
    if (_readingDocumentText) _readingDocumentText->SetText(question.QuestionDescription.English);
    _content.VocabLearned[index].English = question.QuestionDescription.English;
    _content.VocabLearned[index].Japanese = question.QuestionDescription.Japanese;
    _answers.Show(question, [this](int i, const DataContainers::Question& q, Engine::GameObject* cell) {
        OptionButtonPressed(i, q, cell);
    });
    ++questionIndex;
}

void VocabTestStructure::OptionButtonPressed(int index, const DataContainers::Question& question, Engine::GameObject* cell) {
    if (!_startedUp || _passed || _failed) return;
    Engine::Log::Info("pressed option: " + std::to_string(index) + "Correct option: " + std::to_string(question.CorrectOption));
    // Comes first so that a second press during the result display cannot queue another
    // DisplayNextQuestion.
    _answers.DisableAll();
    ChallengeUtility::AnswerCells::Result result;
    result.right = index == question.CorrectOption;
    result.correctColor = _correctAnswerColor;
    result.wrongColor = _wrongAnswerColor;
    float score = 0;
    std::string sound;
    if (result.right) {
        score = 100;
        result.text = "正解！";
        result.holdSeconds = RightHoldSeconds;
        sound = "Audio/SFX/AudioFX_ID5";
    } else {
        // A negative CorrectOption turns into a huge size_t here, so the one bounds check covers
        // both ends and the quoted option is then left empty.
        const auto correct = static_cast<size_t>(question.CorrectOption);
        const std::string right = correct < question.Options.size() ? question.Options[correct].OptionDescription : "";
        result.text = "残念！「" + right + "」が正解";
        result.holdSeconds = WrongHoldSeconds;
        sound = "Audio/SFX/AudioFX_ID6";
    }
    _answers.ShowResult(cell, std::move(result), [this] { DisplayNextQuestion(); });
    _mood->UpdateMood(score);
    Publish(Events::PlayAudioEvent(sound));
}

void VocabTestStructure::ChallengeCompleted() {
    // Reached both from the empty queue and from the reader's finished event, so the flags keep
    // the pass from being reported twice.
    if (_passed || _failed) return;
    _passed = true;
    const std::int64_t timeTaken = TimeTaken();
    const auto levelId = _gameDataManager->CurrentLevelID();
    Engine::Log::Info("Challenge completed, CurrentLevel ID: " + levelId.value_or("") + " timeTaken: " +
                      std::to_string(timeTaken));
    ChallengeUtility::SendChallengeResult(_backend, "CHALLENGE_PASS", levelId, 100, timeTaken,
                                          "ERROR: LogEventRequest_CHALLENGE_PASS - ");
    _onChallengePassed.Invoke();
    // Runs the listener added in Start, which records the current level as the most recently
    // completed one.
    _onChallengeComplete.Invoke();
    _userDataManager->addDataToVocabLearnedList(_content.VocabLearned);
    _userDataManager->AddNewSkills(_content.SkillLearned);
    _app->Dispatch(Actions::UserDataActionCreators::CreateCompleteChallengeAction(
        _app->Store()->GetState().SelectedChallenge, 1, _backend));
    StopChallenge();
}

void VocabTestStructure::ChallengeFailed() {
    if (_passed || _failed) return;
    _failed = true;
    const std::int64_t timeTaken = TimeTaken();
    const auto levelId = _gameDataManager->CurrentLevelID();
    Engine::Log::Info("Challenge failed, CurrentLevel ID: " + levelId.value_or("") + " timeTaken: " +
                      std::to_string(timeTaken));
    ChallengeUtility::SendChallengeResult(_backend, "CHALLENGE_FAIL", levelId, 100, timeTaken,
                                          "ERROR: LogEventRequest_CHALLENGE_FAIL - ");
    Publish(Events::PlayAudioEvent("Audio/SFX/AudioFX_ID4"));
    SetActive(_gameOverView, true);
    // The level id was read and the result sent above, before the data is cleared.
    _gameDataManager->ClearData();
    StopChallenge();
}

void VocabTestStructure::StopChallenge() {
    _answers.Clear();
    SetActive(_moodMeter, false);
    Publish(Events::UnloadDialogueAudioEvent());
    _isPaused = true;
    ShowMessageButtons(false);
    SetBarDisabled(true);
    _audioSubscriptions.DisposeAll();
}

// Quitting reports neither a pass nor a fail. The time scale belongs to the world's clock rather
// than to this component, so it is put back to 1 here.
void VocabTestStructure::OnQuitChallenge(Events::QuitChallengeEvent&) {
    GetWorld().Clock().SetTimeScale(1);
    Publish(Events::UnloadDialogueAudioEvent());
}

}  // namespace Vell::ChallengeControllers
