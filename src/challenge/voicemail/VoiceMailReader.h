#pragma once
// The content of a voice-mail scene and the queue of the questions still to
// ask. The controllers beside it take questions from TotalQuestions()
// themselves; Next() and PlayAudioButtonPressed() are for scenes that drive
// the reader instead:
//   Start          Next: OnStartVoiceMail(opening dialogue) -> FirstQuestion
//   FirstQuestion  Next: OnQuestionChange(head, kept) -> Questions
//   Questions      Next: drop the head; OnQuestionChange(new head), or
//                  OnVoiceMailFinished when none is left
// Load() (run by Start, and by a controller that needs the queue first) reads
// the content once and fills the queue with its Questions in order.
#include <deque>

#include "challenge/voicemail/VoiceMailRegistration.h"
#include "content/VoiceMail.h"
#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"
#include "engine/core/FieldCodec.h"

namespace Vell::ChallengeUtility {

class VoiceMailReader : public Engine::Component {
public:
    enum class VoiceMailState { Start = 0, FirstQuestion = 1, Questions = 2 };

    bool Load();
    void Next();
    void PlayAudioButtonPressed();

    std::deque<DataContainers::Question>& TotalQuestions() { return _questions; }
    const DataContainers::VoiceMail& VoiceMailRef() const { return _content; }
    VoiceMailState State() const { return _state; }

    Engine::EditorEvent<const DataContainers::DialogueData&>& OnStartVoiceMail() { return _onStartVoiceMail; }
    Engine::EditorEvent<const DataContainers::Question&>& OnQuestionChange() { return _onQuestionChange; }
    Engine::EditorEvent<>& OnVoiceMailFinished() { return _onVoiceMailFinished; }

protected:
    void Start() override { Load(); }

private:
    friend void RegisterVoiceMailComponents();
    Engine::ResourcePath _voiceMail;
    DataContainers::VoiceMail _content;
    std::deque<DataContainers::Question> _questions;
    VoiceMailState _state = VoiceMailState::Start;
    bool _loaded = false;
    Engine::EditorEvent<const DataContainers::DialogueData&> _onStartVoiceMail;
    Engine::EditorEvent<const DataContainers::Question&> _onQuestionChange;
    Engine::EditorEvent<> _onVoiceMailFinished;
};

}  // namespace Vell::ChallengeUtility
