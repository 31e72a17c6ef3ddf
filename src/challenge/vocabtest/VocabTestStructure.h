#pragma once
// The controller of a vocabulary test scene: after an introduction (a
// recording, or a document shown on readingDocumentText), as many word
// questions as the content has Questions are asked, drawn in order from the
// shuffled VocabTestQuestions pool; VocabLearned entry i takes the i-th asked
// question's English and Japanese. Each answer steps the mood (MoodController
// beside it); when the next question is due the test fails if the mood meter
// has bottomed out, and passes when the reader's queue (a counter of the
// Questions) is empty. readingDocumentText shows each question in turn.
//
// Content errors fail with fixed messages: at start-up when Questions and
// VocabLearned differ in length, when a question is due and the pool is
// shorter than Questions. The pass and the fail each run at most once.
#include <functional>

#include "challenge/questions/QuestionChallenge.h"
#include "challenge/vocabtest/VocabTestRegistration.h"

namespace Vell::ChallengeUtility {
class VoiceMailReader;
class MoodController;
class IMoodMeter;
}  // namespace Vell::ChallengeUtility

namespace Vell::ChallengeControllers {

class VocabTestStructure : public QuestionChallenge {
public:
    // Shuffles the pool; a test may set a generator before the controller starts.
    using Shuffler = std::function<void(std::vector<DataContainers::Question>&)>;
    void SetShuffler(Shuffler shuffler) { _shuffle = std::move(shuffler); }

    void OnStartClicked();
    void OptionButtonPressed(int index, const DataContainers::Question& question, Engine::GameObject* cell);

    int QuestionIndex() const { return questionIndex; }

    void OnQuitChallenge(Events::QuitChallengeEvent& e) override;

protected:
    void Start() override;

private:
    friend void ChallengeUtility::RegisterVocabTestComponents();
    void DisplayNextQuestion();
    void ChallengeCompleted();
    void ChallengeFailed();
    void StopChallenge();
    ChallengeUtility::IMoodMeter* Meter() const;

    Engine::GameObject* _moodMeter = nullptr;

    ChallengeUtility::VoiceMailReader* _reader = nullptr;
    ChallengeUtility::MoodController* _mood = nullptr;
    Shuffler _shuffle;
    int questionIndex = 0;
    bool _startClicked = false;
};

}  // namespace Vell::ChallengeControllers
