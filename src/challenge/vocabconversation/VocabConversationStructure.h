#pragma once
// The controller of a vocabulary conversation scene: a conversation challenge
// (it derives from ConversationStructure and keeps its references, start-up,
// staging, talk handling and listen-only mode) in which the blank words of
// the level become questions.
//
//   Spoken line, TOEIC 730   the learner says it with the blank words
//                            underlined and lit
//   Spoken line, TOEIC 500   no speaking: when it holds the next blank word,
//                            the next VocabTestQuestions entry is asked
//   Read line                played; waits for Continue when it has text
//   VocabTest line           always asks (as above)
//   Toeic_LR_Test line       after its audio, the next ToeicLRQuestions entry
//                            opens in the TOEIC question view (pictures, text,
//                            answers); after the answer the explanation panel
//                            slides in and its OK (HideAnswerExplanationPanel)
//                            moves on
//
// Blank word n (in order of appearance) asks question n. Each answer steps
// the mood; the result display shows "正解！" for 1 s or
// "残念！「<right option>」が正解" for 3 s, slides the answers out and does
// Next. Pass and fail are reported as CHALLENGE_PASS / CHALLENGE_FAIL with the
// mean of the Next percentages as SPEECH_SCORE. The question on screen is on
// questionTextObject (the TOEIC view has its own; see NameQuestionText); questionPanel is shown
// while a vocabulary question's answers are up.
//
// Main thread only; the result display and the TOEIC close are frame tasks on
// the game clock.
#include <cstdint>
#include <optional>
#include <string>

#include "challenge/ConversationStructure.h"
#include "challenge/questions/AnswerCells.h"
#include "content/Conversation.h"
#include "engine/core/ComponentRegistry.h"

namespace Vell::Engine {
class RichTextLabel;
}

namespace Vell::ChallengeControllers {

class TOEICQuestionView;

class VocabConversationStructure : public ConversationStructure {
public:
    void Inject(Engine::Di::Container& container) override;
    void NextBtnCallback() override;
    void OnAudioFinishedPlaying(Events::AudioFinishedPlayingEvent& e) override;
    void OnPaused(Events::PauseApplicationEvent& e) override;
    void OnResume(Events::ResumeApplicationEvent& e) override;
    void OnQuitChallenge(Events::QuitChallengeEvent& e) override;
    void OnContinueToTalk(Events::ContinueToTalkEvent& e) override;

    void OptionButtonPressed(int index, const DataContainers::Question& question, Engine::GameObject* cell);
    // Bound to the OK control of the TOEIC view's explanation panel.
    void HideAnswerExplanationPanel();

    int VocabQuestionIndex() const { return vocab_question_index; }
    int BlankWordsIndex() const { return blankwords_index; }
    const std::string& CurrentBGM() const { return _currentBGM; }

    // The scene fields of ConversationStructure and these.
    static void Describe(Engine::ComponentDescriber<VocabConversationStructure>& d);

protected:
    void Start() override;
    void OnDestroy() override;
    void ReaderDialogueChanged(const DataContainers::DialogueData& line) override;
    Engine::Task TalkPreparation() override;
    void ChallengeCompleted() override;
    void ChallengeFailed() override;
    void StopChallenge() override;

private:
    void DisplayVocabTest();
    void DisplayToeicQuestion();
    void OnToeicOptionPressed(int index, const DataContainers::Question& question, Engine::GameObject* cell);
    void HighlightKeyWords(const DataContainers::DialogueData& line);
    void ShowQuestionText(const std::string& text);
    // Outside programs read the question on screen from the object named
    // "QuestionText": the label of the question now asked carries the name,
    // the other one "QuestionTextIdle".
    void NameQuestionText(bool toeic);
    bool Failed() const;
    std::int64_t AverageSpeechScore();
    std::int64_t TimeTaken() const;
    ChallengeUtility::AnswerCells::Result ResultFor(int index, const DataContainers::Question& question) const;
    Engine::Task CloseToeicView();

    // Scene references.
    Engine::GameObject* _layoutGroup = nullptr;
    Engine::ResourcePath _answerCellTemplate;
    Engine::ResourcePath _toeicAnswerCellTemplate;  // empty: _answerCellTemplate
    Engine::Color _correctAnswerColor = *Engine::Color::FromHex("#C8E6C9");
    Engine::Color _wrongAnswerColor = *Engine::Color::FromHex("#FFCDD2");
    TOEICQuestionView* _toeicQuestionView = nullptr;
    Engine::GameObject* _questionPanel = nullptr;
    Engine::RichTextLabel* _questionTextObject = nullptr;

    // Services and content.
    std::optional<double> _sceneLoadedAt;
    DataContainers::Conversation _content;
    ChallengeUtility::AnswerCells _answers;
    ChallengeUtility::AnswerCells _toeicAnswers;

    // State.
    std::int32_t vocab_question_index = 0;
    std::int32_t blankwords_index = 0;
    std::int32_t toeic_question_index = 0;
    std::string _currentBGM;
    bool _audioPlaybackFinished = false;
    bool _toeicOpen = false;
};

}  // namespace Vell::ChallengeControllers
