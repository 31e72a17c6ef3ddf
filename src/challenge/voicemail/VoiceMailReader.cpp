/*
 * Loads a voice mail once and steps through it, telling listeners through events what to present.
 * Next moves the state on and takes questions off a queue that other components can also change
 * through TotalQuestions, so both ways of use draw on the same entries.
 */
#include "challenge/voicemail/VoiceMailReader.h"

#include "challenge/ContentAssetLoader.h"
#include "challenge/Failure.h"

namespace Vell::ChallengeUtility {

bool VoiceMailReader::Load() {
    if (_loaded) return true;
    _state = VoiceMailState::Start;
    auto content = LoadContentAsset<DataContainers::VoiceMail>(_voiceMail);
    if (!content) {
        ReportFailure("Voice mail was null! ensure a voicemail has been properly set in order to load data");
        return false;
    }
    _content = std::move(*content);
    // A copy, so taking entries off the queue leaves the list in _content whole.
    _questions.assign(_content.Questions.begin(), _content.Questions.end());
    _loaded = true;
    return true;
}

void VoiceMailReader::Next() {
    switch (_state) {
        case VoiceMailState::Start:
            _state = VoiceMailState::FirstQuestion;
            _onStartVoiceMail.Invoke(_content.OpeningDialogue);
            return;
        case VoiceMailState::FirstQuestion:
            _state = VoiceMailState::Questions;
            if (_questions.empty()) {
                _onVoiceMailFinished.Invoke();
                return;
            }
            _onQuestionChange.Invoke(_questions.front());
            return;
        case VoiceMailState::Questions:
            // With questions A and B, the FirstQuestion step raised A but kept it; this step drops
            // A and raises B, and the one after drops B and finishes.
            if (!_questions.empty()) _questions.pop_front();
            if (_questions.empty()) {
                _onVoiceMailFinished.Invoke();
                return;
            }
            _onQuestionChange.Invoke(_questions.front());
            return;
    }
}

void VoiceMailReader::PlayAudioButtonPressed() {
    // The queue is not refilled, so after a replay Next raises the current head again, not the
    // first question.
    _state = VoiceMailState::FirstQuestion;
    _onStartVoiceMail.Invoke(_content.OpeningDialogue);
}

}  // namespace Vell::ChallengeUtility
