/*
 * Fills the sentence cards from their models and reads them through word by word. StartReadThrough
 * runs the shared HighlightDialogue, which plays the audio, works out the time per word and hands
 * over to the virtual HighlightDialogue(perWord) of the concrete card. One card lights words
 * inside a rich text label, the other runs the actions of a row of word buttons. Both keep their
 * place in _currentWord, which a pause copies to _pausedWord for the next run. PopulateView has to
 * come first, since the later steps read the stored model.
 */
#include "review/SentenceViewModel.h"

#include "effects/WordHighlighters.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/text/RichTextLabel.h"
#include "review/WordButtonViewModel.h"
#include "services/events/AudioEvents.h"
#include "services/events/EventController.h"
#include "services/events/ReviewScreenEvents.h"

namespace Vell::UI {

using ReviewScreenEvents::TranslateEvent;

namespace {

// A string that does not parse as a colour gives black.
Engine::Color Hex(const char* hex) { return Engine::Color::FromHex(hex).value_or(Engine::Color::Black()); }

void Show(Engine::RichTextLabel* label, bool shown) {
    if (label) label->Owner().SetActive(shown);
}

}  // namespace

// ---------------------------------------------------------------- SentenceViewModel

void SentenceViewModel::PopulateView(const SentenceModel& sentenceModel, const std::string& playerName) {
    _model = sentenceModel;
    _playerName = playerName;
    _isPlayer = UI::IsPlayerLine(sentenceModel.speaker, playerName);
    // Outside programs find a card's labels by name: "<card> English", "<card> Japanese".
    if (_engDialogueText) _engDialogueText->Owner().SetName(Owner().Name() + " English");
    if (_jpDialogueText) _jpDialogueText->Owner().SetName(Owner().Name() + " Japanese");
    if (auto* bus = Events::EventController::Instance(GetWorld())) {
        // OnTranslate is virtual, so this base-class pointer still reaches the override of the
        // concrete card.
        bus->SubscribeScoped(Events::EventDelegate<TranslateEvent>(this, &SentenceViewModel::OnTranslate))
            .AddTo(Disposables());
    }
}

void SentenceViewModel::ColourBySpeaker(Engine::RichTextLabel* label) const {
    if (label) label->SetColor(Hex(_isPlayer ? SpeakerColor : OtherColor));
}

void SentenceViewModel::FillWordButtons() {
    if (!_model.hasWords || !_btnDialoguePanel) return;
    // With the default prefix, a wordButtonType of "Plain" gives "Prefabs/UI/Review/PlainView".
    const std::string path = _wordButtonPath + _model.wordButtonType + "View";
    for (const WordModel& word : _model.words) {
        Engine::GameObject* copy = GetWorld().Instantiate(path, _btnDialoguePanel);
        if (!copy) continue;  // logged by Instantiate
        auto* button = copy->GetComponent<WordButtonViewModel>();
        if (!button) {
            Engine::Log::Error("SentenceViewModel: the template " + path + " has no word button");
            GetWorld().Destroy(copy);
            continue;
        }
        copy->SetName("Word: " + word.engText);
        copy->SetActive(true);
        bool touchable = false;
        // A word is touchable only if its text equals an interesting word in full; being part of
        // one is not enough.
        for (const auto& interesting : _model.interestingWords) touchable = touchable || interesting == word.engText;
        button->PopulateView(word.engText, word.jpText, _model.fontSize * _fontScale, touchable, _isPlayer,
                             word.audioLength);
        // Words whose template failed have no entry, so read-through indexes count the buttons
        // made and not the words of the model. Entries are only ever appended, so a card should be
        // filled once.
        _wordButtons.push_back(button);
    }
}

Engine::TaskHandle SentenceViewModel::StartReadThrough() {
    // The handle is kept so that StopHighlightingDialogue can end the task that the list is
    // awaiting.
    _wordTask = StartTask(HighlightDialogue(), "HighlightDialogue");
    return _wordTask;
}

int SentenceViewModel::ReadThroughSteps() const { return static_cast<int>(_wordButtons.size()); }

Engine::Task SentenceViewModel::HighlightDialogue() {
    // Runs once per card. On a resume the block is skipped and the _perWord worked out the first
    // time is used again.
    if (!_audioPlayed) {
        _audioPlayed = true;
        float length = 0;
        if (!_model._currentDiaglogueData.AudioLocation.empty()) {
            if (auto* bus = Events::EventController::Instance(GetWorld())) {
                Events::PlayAudioEvent play(_model._currentDiaglogueData.AudioLocation);
                bus->Publish(play);
                // The length is read straight after Publish, so a listener has to write it into
                // the event during that call.
                length = play.AudioLength();
            }
        }
        const int steps = ReadThroughSteps();
        // A clip of 3 seconds over 6 steps gives 0.5 seconds each. A line without steps gets 0,
        // which avoids dividing by zero, and a line without an audio location also gets 0.
        _perWord = steps > 0 ? length / static_cast<float>(steps) : 0;
    }
    co_await HighlightDialogue(_perWord);
}

// The base card has nothing to light, so it only waits a frame; concrete cards override this.
Engine::Task SentenceViewModel::HighlightDialogue(float) { co_await Engine::NextFrame{}; }

void SentenceViewModel::StopHighlightingDialogue() {
    _wordTask.Stop();
    // Outside a read-through _currentWord is -1, and the test then keeps an earlier pause position
    // from being overwritten.
    if (_currentWord >= 0) _pausedWord = _currentWord;
}

// ---------------------------------------------------------------- ConvReviewTMSentence

void ConvReviewTMSentence::PopulateView(const SentenceModel& sentenceModel, const std::string& playerName) {
    SentenceViewModel::PopulateView(sentenceModel, playerName);
    FillWordButtons();
    if (_engDialogueText) _engDialogueText->SetText(sentenceModel.engText);
    // With no Japanese text the label keeps whatever it already shows.
    if (_jpDialogueText && !sentenceModel.jpText.empty()) _jpDialogueText->SetText(sentenceModel.jpText);
    ColourBySpeaker(_engDialogueText);
    ColourBySpeaker(_jpDialogueText);
    if (_engSpeakerNameText) _engSpeakerNameText->SetText(sentenceModel.speaker);
}

void ConvReviewTMSentence::HighlightIncorrectWords() {
    if (!_tmWordHighlighter) return;
    for (int index : _model.incorrectlySpokenWordIndices) _tmWordHighlighter->HighlightIncorrectWord(index);
}

void ConvReviewTMSentence::HighlightCorrectWords() {
    if (!_tmWordHighlighter) return;
    for (int index : _model.correctlySpokenWordIndices) _tmWordHighlighter->HighlightCorrectWord(index);
}

void ConvReviewTMSentence::ShakeIncorrectWords() {
    if (!_tmWordHighlighter) return;
    for (int index : _model.incorrectlySpokenWordIndices) {
        Engine::Log::Info("shake incorrectWordIndex: " + std::to_string(index));
        _tmWordHighlighter->ShakeIncorrectWord(index);
    }
}

// Counts the words of the label itself, so its text must be set before a read-through starts.
// Without a label the count is 0 and the word loop does not run.
int ConvReviewTMSentence::ReadThroughSteps() const {
    return _engDialogueText ? _engDialogueText->WordCount() : 0;
}

Engine::Task ConvReviewTMSentence::HighlightDialogue(float perWord) {
    Engine::Log::Info("Sentence: HighlightDialogue");
    const int count = ReadThroughSteps();
    // A pause on index 3 starts the loop at 3 again, so that word is lit once more for its full
    // time. The saved index is then cleared so that a later full run starts at 0.
    int first = _pausedWord >= 0 ? _pausedWord : 0;
    _pausedWord = -1;
    for (int k = first; k < count; ++k) {
        _currentWord = k;
        if (_tmWordHighlighter) _tmWordHighlighter->HighlightWord(k);
        co_await Engine::WaitForSeconds{perWord};
    }
    _currentWord = -1;
    co_await Engine::NextFrame{};
    // Animations stop first, then the label is rebuilt, and the right and wrong colours go on last
    // so that they are applied to the rebuilt text.
    if (_tmWordHighlighter) _tmWordHighlighter->StopAllAnimations();
    if (_engDialogueText) _engDialogueText->Rebuild();
    HighlightIncorrectWords();
    HighlightCorrectWords();
}

void ConvReviewTMSentence::StopHighlightingDialogue() {
    SentenceViewModel::StopHighlightingDialogue();
    if (_tmWordHighlighter) _tmWordHighlighter->StopAllAnimations();
}

Engine::Task ConvReviewTMSentence::ReapplyColoursNextFrame() {
    co_await Engine::NextFrame{};
    HighlightIncorrectWords();
    HighlightCorrectWords();
}

void ConvReviewTMSentence::OnTranslate(TranslateEvent& e) {
    if (e.showEnglish()) {
        Show(_engDialogueText, true);
        Show(_jpDialogueText, false);
        // The colours are put back a frame after the label is shown again. The task is started
        // only on an active card.
        if (Owner().ActiveInHierarchy()) StartTask(ReapplyColoursNextFrame(), "ReapplyColours");
    } else {
        Show(_engDialogueText, false);
        Show(_jpDialogueText, true);
    }
}

// ---------------------------------------------------------------- TMSentence

void TMSentence::PopulateView(const SentenceModel& sentenceModel, const std::string& playerName) {
    SentenceViewModel::PopulateView(sentenceModel, playerName);
    FillWordButtons();
    if (_engDialogueText) _engDialogueText->SetText(sentenceModel.engText);
    if (_jpDialogueText && !sentenceModel.jpText.empty()) {
        _jpDialogueText->SetText(sentenceModel.jpText);
        _jpDialogueText->SetFontSize(sentenceModel.fontSize * _fontScale);
    }
    ColourBySpeaker(_engDialogueText);
    ColourBySpeaker(_jpDialogueText);
}

Engine::Task TMSentence::HighlightDialogue(float perWord) {
    Engine::Log::Info("Sentence: HighlightDialogue");
    auto* rowSize = _btnDialoguePanel ? _btnDialoguePanel->GetComponent<Engine::LayoutElement>() : nullptr;
    if (_btnDialoguePanel) {
        if (!rowSize) rowSize = &_btnDialoguePanel->AddComponent<Engine::LayoutElement>();
        // Fixes the row at its present height. This is read before the buttons leave the layout
        // below, because afterwards they no longer contribute to the row's size.
        rowSize->SetPreferredHeight(Engine::ResolvePlacement(*_btnDialoguePanel).local.height);
    }
    std::vector<Engine::LayoutElement*> held;
    for (WordButtonViewModel* button : _wordButtons) {
        auto* element = button->Owner().GetComponent<Engine::LayoutElement>();
        if (!element) element = &button->Owner().AddComponent<Engine::LayoutElement>();
        // Takes the button out of its parent's layout, so a highlight action that changes one word
        // does not shift its neighbours.
        element->SetIgnoreLayout(true);
        held.push_back(element);
    }
    const int first = _pausedWord >= 0 ? _pausedWord : 0;
    _pausedWord = -1;
    for (int i = first; i < static_cast<int>(_wordButtons.size()); ++i) {
        _currentWord = i;
        // The action runs as a task of the button, not of the card, and awaiting it keeps the
        // words in sequence. This is why StopHighlightingDialogue also has to stop the button's
        // tasks.
        co_await _wordButtons[i]->StartTask(_wordButtons[i]->PerformHighlightAction(perWord), "PerformHighlightAction");
    }
    _currentWord = -1;
    // Reached only when the last word is done. A pause ends the task earlier, so the buttons stay
    // out of the layout until a resumed run finishes.
    for (auto* element : held) element->SetIgnoreLayout(false);
    if (rowSize) rowSize->SetPreferredHeight(-1);
}

void TMSentence::StopHighlightingDialogue() {
    // The range test covers both no word in progress (-1) and a card without buttons.
    if (_currentWord >= 0 && _currentWord < static_cast<int>(_wordButtons.size())) {
        _wordButtons[_currentWord]->StopAllTasks();
    }
    SentenceViewModel::StopHighlightingDialogue();
}

void TMSentence::OnTranslate(TranslateEvent& e) {
    if (e.showEnglish()) {
        // On this card the button row is the English line, so the English label is hidden in both
        // modes.
        Show(_engDialogueText, false);
        Show(_jpDialogueText, false);
        if (_btnDialoguePanel) _btnDialoguePanel->SetActive(true);
    } else {
        // Stops the read-through before its row is hidden, which also saves the word reached as
        // the place to resume.
        StopHighlightingDialogue();
        Show(_engDialogueText, false);
        if (_btnDialoguePanel) _btnDialoguePanel->SetActive(false);
        Show(_jpDialogueText, true);
    }
}

}  // namespace Vell::UI
