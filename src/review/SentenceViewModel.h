#pragma once
// The sentence cards of the review screens.
//
// SentenceViewModel is the abstract card. HighlightDialogue() plays the
// line's audio the first time only (PlayAudioEvent; the audio service writes
// the clip's length into it), takes the per-word time as that length over the
// number of words, then runs HighlightDialogue(perWord). A paused card
// (StopHighlightingDialogue) resumes at the word it stopped on and does not
// play its audio again. Cards listen for TranslateEvent from PopulateView to
// their destruction.
//
//   ConvReviewTMSentence (conversation review): the English line as rich
//     text whose right and wrong words HighlightCorrectWords /
//     HighlightIncorrectWords colour through the label's TMWordHighlighter
//     (indexes past the line's words are ignored); the speaker's name. Its
//     read-through lights the label's words one after another and then puts
//     the right and wrong colours back.
//   TMSentence (older review): the English line as a row of word buttons
//     (templates wordButtonPath + wordButtonType + "View"); its
//     read-through runs each button's highlight action in turn, with the
//     buttons held in place meanwhile.
//
// Both colour the learner's own lines (speaker equal to the player name,
// ignoring case) "#8C8C8C" and the others "#000000". Model font sizes are in
// the reference size of the original screens; fontScale (editor value)
// turns them into canvas units.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "review/ReviewModels.h"

namespace Vell::Engine {
class GameObject;
class RichTextLabel;
}  // namespace Vell::Engine
namespace Vell::ReviewScreenEvents {
class TranslateEvent;
}

namespace Vell::UI {

class TMWordHighlighter;
class WordButtonViewModel;

class SentenceViewModel : public Engine::Component {
public:
    static constexpr const char* SpeakerColor = "#8C8C8C";
    static constexpr const char* OtherColor = "#000000";
    static constexpr const char* WordButtonPath = "Prefabs/UI/Review/";

    virtual void PopulateView(const SentenceModel& sentenceModel, const std::string& playerName);
    // Starts HighlightDialogue() as this card's own task; the handle ends when
    // the read-through of the card ends or is paused.
    Engine::TaskHandle StartReadThrough();
    Engine::Task HighlightDialogue();
    virtual Engine::Task HighlightDialogue(float perWord);
    virtual int HighlightDialogue2(int) { return 0; }
    virtual void StopHighlightingDialogue();
    virtual void DisableAutoLayouts() {}
    virtual void HighlightIncorrectWords() {}
    virtual void HighlightCorrectWords() {}
    virtual void ShakeIncorrectWords() {}
    virtual void OnTranslate(ReviewScreenEvents::TranslateEvent& e) = 0;

    const SentenceModel& Model() const { return _model; }
    bool IsPlayerLine() const { return _isPlayer; }
    Engine::RichTextLabel* EngDialogueText() const { return _engDialogueText; }
    Engine::RichTextLabel* JpDialogueText() const { return _jpDialogueText; }
    const std::vector<WordButtonViewModel*>& WordButtons() const { return _wordButtons; }
    // The word the last pause stopped on (-1: none).
    int PausedWord() const { return _pausedWord; }

protected:
    friend void RegisterReviewComponents();
    // How many steps the read-through takes (word buttons, or the line's words).
    virtual int ReadThroughSteps() const;
    // Makes the word-button row from the model (nothing without words).
    void FillWordButtons();
    void ColourBySpeaker(Engine::RichTextLabel* label) const;

public:
    // Scene fields.
    Engine::RichTextLabel* _engDialogueText = nullptr;
    Engine::RichTextLabel* _jpDialogueText = nullptr;
    Engine::GameObject* _btnDialoguePanel = nullptr;
    float _fontScale = 1;
    // Where the word-button templates are ("Prefabs/UI/Review/" unless set).
    std::string _wordButtonPath = WordButtonPath;

protected:
    SentenceModel _model;
    std::string _playerName;
    bool _isPlayer = false;
    std::vector<WordButtonViewModel*> _wordButtons;
    bool _audioPlayed = false;
    float _perWord = 0;
    int _currentWord = -1;
    int _pausedWord = -1;
    Engine::TaskHandle _wordTask;
};

class ConvReviewTMSentence : public SentenceViewModel {
public:
    void PopulateView(const SentenceModel& sentenceModel, const std::string& playerName) override;
    Engine::Task HighlightDialogue(float perWord) override;
    void StopHighlightingDialogue() override;
    void HighlightIncorrectWords() override;
    void HighlightCorrectWords() override;
    void ShakeIncorrectWords() override;
    void OnTranslate(ReviewScreenEvents::TranslateEvent& e) override;
    Engine::RichTextLabel* SpeakerNameText() const { return _engSpeakerNameText; }

private:
    friend void RegisterReviewComponents();
    Engine::Task ReapplyColoursNextFrame();
    int ReadThroughSteps() const override;

    Engine::RichTextLabel* _engSpeakerNameText = nullptr;
    TMWordHighlighter* _tmWordHighlighter = nullptr;
};

class TMSentence : public SentenceViewModel {
public:
    void PopulateView(const SentenceModel& sentenceModel, const std::string& playerName) override;
    Engine::Task HighlightDialogue(float perWord) override;
    void StopHighlightingDialogue() override;
    void OnTranslate(ReviewScreenEvents::TranslateEvent& e) override;
};

}  // namespace Vell::UI
