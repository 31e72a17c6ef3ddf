#pragma once
// The controller of a voice-mail scene: the learner listens to a recorded
// message (or, in the reading form, reads it as a document), then answers
// its questions one at a time. Every answer is final; the challenge passes
// only when every answer was right, but a wrong answer shows only at the
// end: the remaining questions are still asked.
//
// Flow: Start (start-up: content, vocabulary and skills handed to the game
// data manager, the message recorded as the review's one line) ->
// OnStartClicked (start screen hidden; message played or document shown;
// first question) -> OptionButtonPressed (all answers disabled; result
// display) -> next question ... -> CompleteChallenge (pass: ChallengeComplete
// raised, skills, the complete-challenge thunk, CHALLENGE_PASS; fail: the
// game-over view, the failure sound, CHALLENGE_FAIL; vocabulary either way).
// The game-over view's Next raises ChallengeComplete as well.
//
// A question's ReadingText, when it has one, shows on readingTextPanel /
// readingTextObject; the panel is hidden for a question without one.
// CompleteChallenge runs at most once.
#include "challenge/questions/QuestionChallenge.h"
#include "challenge/voicemail/VoiceMailRegistration.h"

namespace Vell::ChallengeUtility {
class VoiceMailReader;
}

namespace Vell::ChallengeControllers {

class VoiceMailStructure : public QuestionChallenge {
public:
    void OnStartClicked();
    void NextBtnOnGameOverCallback();
    void NextButtonPressed() {}
    void OptionButtonPressed(int index, const DataContainers::Question& question, Engine::GameObject* cell);

    bool SuccessfullyCompleted() const { return _successfullyCompletedChallenge; }

protected:
    void Start() override;

private:
    friend void ChallengeUtility::RegisterVoiceMailComponents();
    void DisplayNextQuestion();
    void CompleteChallenge();
    void ChallengeCompleted();

    Engine::RichTextLabel* _questionTextObject = nullptr;
    Engine::RichTextLabel* _questionTextJPObject = nullptr;
    Engine::GameObject* _readingTextPanel = nullptr;
    Engine::RichTextLabel* _readingTextObject = nullptr;

    ChallengeUtility::VoiceMailReader* _reader = nullptr;
    bool _successfullyCompletedChallenge = true;
    bool _startClicked = false;
    bool _completed = false;
};

}  // namespace Vell::ChallengeControllers
