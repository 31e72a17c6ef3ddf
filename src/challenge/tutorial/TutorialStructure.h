#pragma once
// The tutorial's conversation: a variant of the conversation challenge in
// which every Spoken line is accepted as soon as the talk button is pressed
// and released (the mood always rises), a line whose words are all heard
// right advances at once, and nothing is recorded, saved or reported.
// Spoken lines have no model audio; Read lines play and advance when their
// audio ends.
//
// Collaborators: the reader, speaker and mood controller beside it; the
// line staging beside it (optional); the speech service on the object named
// "SpeechController" (talked to only through the bus; initialised at start
// so that it has the lines' language model before the first line); App and the
// game data manager, given by the tutorial controller before the object is
// activated.
//
// Talk: the preparation task blanks nothing on the first line and the
// conversation's blank words afterwards; a release within its 0.3 s stops
// it, so listening never starts after the release.
//
// Main thread only.
#include <deque>
#include <memory>
#include <string>

#include "challenge/presentation/PresentationInterfaces.h"
#include "content/DialogueData.h"
#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"
#include "engine/rx/Subscription.h"

namespace Vell::Store {
class App;
}
namespace Vell::GameControllers {
class GameDataManager;
}
namespace Vell::DataContainers {
struct RuntimeConversation;
}
namespace Vell::Events {
class GameEvent;
class AudioFinishedPlayingEvent;
class FinishedSpeakingEvent;
class PauseApplicationEvent;
class ResumeApplicationEvent;
class QuitChallengeEvent;
}  // namespace Vell::Events
namespace Vell::ChallengeUtility {
class ConversationGenerator;
class ConversationReader;
class DialogueSpeaker;
class MoodController;
}  // namespace Vell::ChallengeUtility

namespace Vell::ChallengeControllers {

void RegisterTutorialComponents();

class TutorialStructure : public Engine::Component {
public:
    void SetServices(Store::App* app, GameControllers::GameDataManager* gameDataManager) {
        _app = app;
        _gameDataManager = gameDataManager;
    }

    // Controls bound with the scene.
    void talkButtonTouchBegin();
    void talkButtonTouchEnded();
    void NextBtnCallback();
    void TalkBtnCallback();
    void ForceButtonPressed();
    void CantSpeakNow();

    // Bus handlers.
    void OnAudioFinishedPlaying(Events::AudioFinishedPlayingEvent& e);
    void OnFinishedSpeaking(Events::FinishedSpeakingEvent& e);
    void OnPaused(Events::PauseApplicationEvent& e);
    void OnResume(Events::ResumeApplicationEvent& e);
    void OnQuitChallenge(Events::QuitChallengeEvent& e);

    bool FirstTutorialDialogue() const { return _firstTutorialDialogue; }
    void SetFirstTutorialDialogue(bool first) { _firstTutorialDialogue = first; }
    ChallengeUtility::ConversationReader* Reader() const { return _reader; }
    Engine::EditorEvent<>& OnChallengeComplete() { return _onChallengeComplete; }

    bool HasStarted() const { return _startedUp; }
    bool HasPassed() const { return _passed; }
    bool HasFailed() const { return _failed; }
    const std::deque<int>& Scores() const { return _scores; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    friend void RegisterTutorialComponents();
    bool FindCollaborators();
    void SubscribeToBus();
    void OnLineChanged(const DataContainers::DialogueData& line);
    void ReaderDialogueChanged(const DataContainers::DialogueData& line);
    Engine::Task TalkPreparation();
    void ChallengeCompleted();
    void ChallengeFailed();
    void StopChallenge();
    void SetActive(Engine::GameObject* object, bool active);
    const DataContainers::DialogueData* CurrentLine() const;
    const DataContainers::RuntimeConversation& Conversation() const;
    void Publish(Events::GameEvent&& e) const;
    void PublishMusic(Events::GameEvent&& e) const;

    // Scene references.
    Engine::GameObject* _nextButtonGO = nullptr;
    Engine::GameObject* _talkButton = nullptr;
    Engine::GameObject* _forceAnswerButton = nullptr;
    Engine::GameObject* _moodMeter = nullptr;
    Engine::GameObject* _gameOverView = nullptr;
    Engine::GameObject* _pauseView = nullptr;
    Engine::GameObject* _speechBubble = nullptr;
    Engine::GameObject* _wordHighlighter = nullptr;
    Engine::GameObject* _animatedWordHighlighter = nullptr;
    Engine::EditorEvent<> _onChallengeComplete;
    // The tutorial's music ("BGM1" where the content has it); none when empty.
    // A clip that does not exist would end at once, as a finished clip, and
    // move the first Read line on before its audio played.
    std::string _music;

    Store::App* _app = nullptr;
    GameControllers::GameDataManager* _gameDataManager = nullptr;

    ChallengeUtility::ISpeechBubble* _bubble = nullptr;
    ChallengeUtility::IWordHighlighter* _highlighter = nullptr;
    ChallengeUtility::IReadingHighlighter* _readingHighlighter = nullptr;
    ChallengeUtility::IConversationStaging* _staging = nullptr;
    ChallengeUtility::DialogueSpeaker* _speaker = nullptr;
    ChallengeUtility::ConversationReader* _reader = nullptr;
    ChallengeUtility::MoodController* _mood = nullptr;
    std::unique_ptr<ChallengeUtility::ITextAnimationContainer> _textAnimations;
    std::unique_ptr<ChallengeUtility::IWordSpokenAnimator> _wordSpokenAnimator;

    bool _startedUp = false;
    bool _firstTutorialDialogue = true;
    bool _cantPlayNow = false;
    bool _passed = false;
    bool _failed = false;
    std::deque<int> _scores;
    Engine::TaskHandle _talkTask;
    Engine::Rx::Subscription _readerDialogueChanged;
    // The audio-end and finished-speaking subscriptions end with the challenge.
    Engine::Rx::DisposeBag _audioSubscriptions;
};

}  // namespace Vell::ChallengeControllers
