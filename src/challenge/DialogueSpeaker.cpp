/*
 * Turns a spoken line into a list of expected words and scores the learner's speech against it.
 * SetDialouge loads a Spoken line and asks over the event bus for listening to start. Word reports
 * then come back on the same bus, and each accepted one is passed on to listeners by index, with
 * correct ones also raising a count. StopListening drops the line, after which reports are ignored
 * until another Spoken line is set.
 */
#include "challenge/DialogueSpeaker.h"

#include <algorithm>

#include "challenge/SpokenText.h"
#include "engine/core/World.h"
#include "engine/text/LineWords.h"
#include "engine/log/Log.h"
#include "services/events/Events.h"

namespace Vell::ChallengeUtility {

using DataContainers::DialogueType;

namespace {
void PublishIn(Engine::World& world, Events::GameEvent& e) {
    if (auto* bus = Events::EventController::Instance(world)) {
        bus->Publish(e);
    } else {
        Engine::Log::Error("DialogueSpeaker: no event bus");
    }
}
}  // namespace

void DialogueSpeaker::Awake() {
    auto* bus = Events::EventController::Instance(GetWorld());
    if (!bus) {
        Engine::Log::Error("DialogueSpeaker: no event bus; word reports will not arrive");
        return;
    }
    bus->SubscribeScoped(Events::EventDelegate<Events::ReceivedSpokenWordEvent>(this, &DialogueSpeaker::OnReceivedSpokenWord))
        .AddTo(Disposables());
}

void DialogueSpeaker::SetDialouge(const DataContainers::DialogueData& dialogue) {
    if (dialogue.Type == DialogueType::Read) {
        Publish(Events::StopListeningEvent());
        return;
    }
    // Other line types leave the current line, count and listening state as they were.
    if (dialogue.Type != DialogueType::Spoken) return;

    _wordsCorrectlySpoken = 0;
    _currentDialogue = dialogue;
    const std::string sentence = Engine::Text::NormaliseLine(dialogue.English);
    _correctWords.clear();
    std::int32_t index = 0;
    // Words are numbered from 0 in sentence order, so three words get 0, 1 and 2.
    for (const std::string& word : Engine::Text::ExpectedWords(sentence)) _correctWords.emplace_back(index++, word);
    _listening = true;
    Publish(Events::StartListeningEvent(SentenceKey(sentence), sentence));
}

void DialogueSpeaker::ForceAnswer() {
    // Writes the count directly, so the event fires even when the line was already complete.
    _wordsCorrectlySpoken = ExpectedWordCount();
    _allWordCorrects.Invoke();
}

void DialogueSpeaker::StopListening() {
    _correctWords.clear();
    _listening = false;
    _currentDialogue.reset();
    Publish(Events::StopListeningEvent());
}

void DialogueSpeaker::SetWordsCorrectlySpoken(std::int32_t value) {
    const std::int32_t expected = ExpectedWordCount();
    // A full count stays put, so surplus correct reports can't announce completion again.
    if (_wordsCorrectlySpoken == expected) return;
    _wordsCorrectlySpoken = std::min(value, expected);
    if (_wordsCorrectlySpoken == expected) _allWordCorrects.Invoke();
}

float DialogueSpeaker::getCorrectWordsSpokenPercentage() const {
    const std::int32_t expected = ExpectedWordCount();
    if (expected == 0) return 0.0f;
    // The casts keep the fraction: 3 of 4 words gives 75, where integer division would give 0.
    return static_cast<float>(_wordsCorrectlySpoken) / static_cast<float>(expected) * 100.0f;
}

void DialogueSpeaker::OnReceivedSpokenWord(Events::ReceivedSpokenWordEvent& e) {
    if (!_listening) {
        Engine::Log::Info("DialogueSpeaker: word report for index " + std::to_string(e.index()) +
                          " dropped, no line is being listened to");
        return;
    }
    if (e.isCorrect()) {
        // Listeners hear of the word before the count rises, so on the last word this event
        // precedes the all-correct one.
        _correctWordSpokeIndex.Invoke(e.index());
        SetWordsCorrectlySpoken(_wordsCorrectlySpoken + 1);
    } else {
        _incorrectWordSpokeIndex.Invoke(e.index());
    }
}

void DialogueSpeaker::Publish(Events::GameEvent&& e) const { PublishIn(GetWorld(), e); }

}  // namespace Vell::ChallengeUtility
