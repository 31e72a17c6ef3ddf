#pragma once
// The app's side of the exchange with the speech recogniser for one line:
// prepares listening (expected words and the sentence key), counts the word
// reports into a score and passes each report on as a word-index event.
//
// Reports arrive as ReceivedSpokenWordEvent on the bus (subscribed while the
// component exists). A correct report raises CorrectWordSpokeIndex and adds
// one to the count; a wrong one raises IncorrectWordSpokeIndex only. The count
// never exceeds the number of expected words, and AllWordCorrects is raised
// at most once per line. A report that arrives while no expected words are
// set (before the first line, after StopListening) is dropped with a log line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/DialogueData.h"
#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"

namespace Vell::Events {
class GameEvent;
class ReceivedSpokenWordEvent;
}

namespace Vell::ChallengeUtility {

class DialogueSpeaker : public Engine::Component {
public:
    struct WordData {
        WordData(std::int32_t wordIndex, std::string word) : WordIndex(wordIndex), Word(std::move(word)) {}
        const std::int32_t WordIndex;
        const std::string Word;  // lower case
    };

    // Spoken: resets the count, keeps the line, replaces the expected words
    // and publishes StartListeningEvent with the line's key. Read: publishes
    // StopListeningEvent only. Other types: nothing.
    void SetDialouge(const DataContainers::DialogueData& dialogue);

    // Counts the line as fully correct (bypasses the setter rule) and raises AllWordCorrects.
    void ForceAnswer();
    // Forgets the expected words and the line; publishes StopListeningEvent.
    void StopListening();

    std::int32_t WordsCorrectlySpoken() const { return _wordsCorrectlySpoken; }
    // No change once the count equals the number of expected words; otherwise
    // min(value, expected) and AllWordCorrects when that reaches the number.
    void SetWordsCorrectlySpoken(std::int32_t value);
    std::int32_t RemainingCorrectWords() const { return ExpectedWordCount() - _wordsCorrectlySpoken; }
    // count / expected x 100 in single precision; 0 without expected words.
    float getCorrectWordsSpokenPercentage() const;

    // The expected words of the line being listened to (empty when idle).
    const std::vector<WordData>& CorrectWords() const { return _correctWords; }
    bool IsListening() const { return _listening; }
    const std::optional<DataContainers::DialogueData>& CurrentDialogue() const { return _currentDialogue; }

    Engine::EditorEvent<int>& OnCorrectWordSpokeIndex() { return _correctWordSpokeIndex; }
    Engine::EditorEvent<int>& OnIncorrectWordSpokeIndex() { return _incorrectWordSpokeIndex; }
    Engine::EditorEvent<>& OnAllWordsCorrect() { return _allWordCorrects; }

    void OnReceivedSpokenWord(Events::ReceivedSpokenWordEvent& e);

protected:
    void Awake() override;

private:
    void Publish(Events::GameEvent&& e) const;
    friend void RegisterChallengeComponents();
    std::int32_t ExpectedWordCount() const { return static_cast<std::int32_t>(_correctWords.size()); }

    std::vector<WordData> _correctWords;
    bool _listening = false;
    std::int32_t _wordsCorrectlySpoken = 0;
    std::optional<DataContainers::DialogueData> _currentDialogue;
    Engine::EditorEvent<int> _correctWordSpokeIndex;
    Engine::EditorEvent<int> _incorrectWordSpokeIndex;
    Engine::EditorEvent<> _allWordCorrects;
};

}  // namespace Vell::ChallengeUtility
