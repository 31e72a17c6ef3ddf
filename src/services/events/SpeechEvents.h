#pragma once
// Requests to the speech service and its reports.
#include <string>
#include <utility>
#include <vector>

#include "services/events/GameEvent.h"

namespace Vell::Events {

class InitialiseSpeechEngineEvent : public GameEvent {};
class ShutdownSpeechEngineEvent : public GameEvent {};

// Every sentence the learner may have to say, normalised.
class CreateLanguageModelEvent : public GameEvent {
public:
    explicit CreateLanguageModelEvent(std::vector<std::string> languageModel)
        : _languageModel(std::move(languageModel)) {}
    const std::vector<std::string>& LanguageModel() const { return _languageModel; }

private:
    std::vector<std::string> _languageModel;
};

// Listen for the sentence with this key.
// Start listening for a prepared sentence. dialogueID is the sentence's key
// (its first characters); lines that begin alike share a key, so the request
// also carries the whole sentence when it has one.
class StartListeningEvent : public GameEvent {
public:
    explicit StartListeningEvent(std::string dID, std::string sentence = {})
        : _dialogueID(std::move(dID)), _sentence(std::move(sentence)) {}
    const std::string& dialogueID() const { return _dialogueID; }
    // Empty when the request names only the key.
    const std::string& sentence() const { return _sentence; }

private:
    std::string _dialogueID;
    std::string _sentence;
};

// Stop listening. A speech service that delivers the period's last word
// reports later (from another thread) marks the event, and publishes
// SpeechReportsDeliveredEvent once they have all been delivered; unmarked,
// every report has arrived by the time Publish returns.
class StopListeningEvent : public GameEvent {
public:
    bool ReportsFollow() const { return _reportsFollow; }
    void SetReportsFollow(bool follow) { _reportsFollow = follow; }

private:
    bool _reportsFollow = false;
};

// The word reports of the listening period that was stopped last have all
// been published.
class SpeechReportsDeliveredEvent : public GameEvent {};

// One word report: position in the sentence (from 0) and whether it was right.
class ReceivedSpokenWordEvent : public GameEvent {
public:
    ReceivedSpokenWordEvent(int index, bool isCorrect) : _index(index), _isCorrect(isCorrect) {}
    int index() const { return _index; }
    bool isCorrect() const { return _isCorrect; }

private:
    int _index;
    bool _isCorrect;
};

class SpeechTextEvent : public GameEvent {
public:
    const std::string& speechText() const { return _speechText; }

protected:
    explicit SpeechTextEvent(std::string speechText) : _speechText(std::move(speechText)) {}

private:
    std::string _speechText;
};

class HeardSpeechEvent : public SpeechTextEvent {
public:
    explicit HeardSpeechEvent(std::string speechText) : SpeechTextEvent(std::move(speechText)) {}
};

class HeardRealtimeSpeechEvent : public SpeechTextEvent {
public:
    explicit HeardRealtimeSpeechEvent(std::string speechText) : SpeechTextEvent(std::move(speechText)) {}
};

class FinishedSpeakingEvent : public SpeechTextEvent {
public:
    explicit FinishedSpeakingEvent(std::string speechText = "") : SpeechTextEvent(std::move(speechText)) {}
};

class ShowSpeechTestInput : public GameEvent {};
class HideSpeechTestInput : public GameEvent {};

}  // namespace Vell::Events
