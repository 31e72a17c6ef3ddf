#pragma once
// The controller of one conversation challenge scene: Read lines play and
// advance by themselves; for each Spoken line the model line plays, the
// learner presses Continue, holds the talk button and speaks, the word
// reports are counted and animated, on release the mood steps and the words
// turn green or shake, and Next moves on. Passed when the reader finishes,
// failed as soon as the mood bottoms out.
//
// Index:
//   scene references and objects found at start-up
//   Start                          start-up (runs when the sequencer activates the object)
//   line listeners                 OnLineChanged (a)-(f), ReaderDialogueChanged (g)
//   audio end, Continue, talk      OnAudioFinishedPlaying, OnContinueToTalk, talkButtonTouchBegin/Ended
//   word reports                   OnCorrectSpokenWord, OnInCorrectSpokenWord
//   Next, force answer, listen-only
//   pass, fail, stop, quit, pause, resume, destruction
//
// Collaborators: the reader, speaker and mood controller beside it; the
// line staging beside it (IConversationStaging, optional: without it the
// model line is played, paused and restarted through the audio events only,
// with no pictures or dimming); the game data manager on the object named
// "GameDataManager" (else the container's); the speech service on the object named "SpeechController"
// (talked to only through the bus); the user data manager, the App, the
// preferences and the backend client from the dependency-injection container.
//
// Release: when the speech service says that the period's last reports come
// after the stop (StopListeningEvent::ReportsFollow, the recogniser judging
// the end of the line), the mood step, Next and the green or shaken words
// wait for SpeechReportsDeliveredEvent (at most 3 s of game time), so the
// line is scored on all its words; presses are ignored meanwhile.
//
// Departures that keep a failed or finished challenge consistent: the fail
// routine and the pass routine each run at most once per challenge (the mood
// may report its low end twice for one fall), and Next never advances after
// a failure, whichever of the mood's two tests reported it.
//
// Main thread only. The talk preparation is a frame task on the game clock.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "challenge/ChallengeComponents.h"
#include "challenge/presentation/PresentationInterfaces.h"
#include "content/DialogueData.h"
#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"
#include "engine/rx/Subscription.h"

namespace Vell::Store {
class App;
}
namespace Vell::Engine {
class Preferences;
}
namespace Vell::Engine::Di {
class Container;
}
namespace Vell::Backend {
class IBackendClient;
}
namespace Vell::GameControllers {
class GameDataManager;
class IUserDataManager;
}  // namespace Vell::GameControllers
namespace Vell::DataContainers {
struct RuntimeConversation;
}
namespace Vell::Events {
class EventController;
class GameEvent;
class AudioFinishedPlayingEvent;
class HeardRealtimeSpeechEvent;
class PauseApplicationEvent;
class ResumeApplicationEvent;
class QuitChallengeEvent;
class PlayViaConvStructEvent;
class PauseViaConvStructEvent;
class ResetViaConvStructEvent;
class ContinueToTalkEvent;
class SpeechReportsDeliveredEvent;
}  // namespace Vell::Events
namespace Vell::ChallengeUtility {
class ConversationGenerator;
class ConversationReader;
class DialogueSpeaker;
class MoodController;
}  // namespace Vell::ChallengeUtility

namespace Vell::ChallengeControllers {

class ConversationStructure : public Engine::Component {
public:
    static constexpr int SpeechRequestLimit = 2000;
    static constexpr const char* SpeechRequestsKey = "NumSpeechRequestsSent";
    static constexpr const char* UserLoginIdKey = "UserLoginID";

    // Takes the user data manager, App, preferences, backend client and the
    // long-lived game data manager (used when the scene has no object named
    // "GameDataManager").
    virtual void Inject(Engine::Di::Container& container);
    void SetServices(Store::App* app, GameControllers::IUserDataManager* userDataManager,
                     Engine::Preferences* preferences, Backend::IBackendClient* backend);
    // Talk presses count toward SpeechRequestLimit, and the speech-limit
    // overlay shows, only for a speech engine charged per request (the
    // "speechEngineMetered" setting); set before the controller starts.
    void SetSpeechEngineMetered(bool metered) { _speechEngineMetered = metered; }

    // Controls bound with the scene.
    void talkButtonTouchBegin();
    void talkButtonTouchEnded();
    virtual void NextBtnCallback();
    void ForceButtonPressed();
    void CantSpeakNow();
    void TalkBtnCallback();

    // Bus handlers.
    virtual void OnAudioFinishedPlaying(Events::AudioFinishedPlayingEvent& e);
    void OnHeardRealtimeSpeech(Events::HeardRealtimeSpeechEvent& e);
    virtual void OnPaused(Events::PauseApplicationEvent& e);
    virtual void OnResume(Events::ResumeApplicationEvent& e);
    virtual void OnQuitChallenge(Events::QuitChallengeEvent& e);
    void OnPlayViaConvStruct(Events::PlayViaConvStructEvent& e);
    void OnPauseViaConvStruct(Events::PauseViaConvStructEvent& e);
    void OnResetViaConvStruct(Events::ResetViaConvStructEvent& e);
    virtual void OnContinueToTalk(Events::ContinueToTalkEvent& e);
    // The last word reports of the stopped period have arrived (see talkButtonTouchEnded).
    void OnSpeechReportsDelivered(Events::SpeechReportsDeliveredEvent& e);

    Engine::EditorEvent<>& OnChallengeComplete() { return _onChallengeComplete; }

    // State, for tests and the scene.
    bool IsListenOnly() const { return _cantPlayNow; }
    bool HasStarted() const { return _startedUp; }
    bool HasPassed() const { return _passed; }
    bool HasFailed() const { return _failed; }
    std::int32_t NumSpeechRequestsSent() const { return _numSpeechRequestsSent; }
    const std::deque<float>& CorrectWordsPercentages() const { return _correctWordsPercentages; }

protected:
    void Start() override;
    void OnDestroy() override;

    // The hooks and state below are shared with the vocabulary conversation
    // challenge, which derives from this controller.
    Events::EventController* Bus() const;
    void Publish(Events::GameEvent&& e) const;
    friend void ChallengeUtility::RegisterChallengeComponents();

    bool FindCollaborators();
    void AddLineListeners();
    void SubscribeToBus();
    void OnLineChanged(const DataContainers::DialogueData& line);
    virtual void ReaderDialogueChanged(const DataContainers::DialogueData& line);
    void OnCorrectSpokenWord(int wordIndex);
    void OnInCorrectSpokenWord(int wordIndex);
    virtual Engine::Task TalkPreparation();
    Engine::Task AwaitLastReports();
    void ScoreReleasedLine();
    virtual void ChallengeCompleted();
    virtual void ChallengeFailed();
    virtual void StopChallenge();
    void SendWordsSpokenAnalytics();
    void SendAnalytics(const std::string& name, Engine::Json values);
    void DropAudioSubscriptions();
    void RestartFrameAnimationIfFrames(const DataContainers::DialogueData* line);
    void StopFrameAnimationIfFrames(const DataContainers::DialogueData* line);
    void SetActive(Engine::GameObject* object, bool active);
    const DataContainers::DialogueData* CurrentLine() const;
    const DataContainers::RuntimeConversation& Conversation() const;
    std::string CurrentLevelText() const;

    // Scene references.
    Engine::GameObject* _nextButtonGO = nullptr;
    Engine::GameObject* _talkButton = nullptr;
    Engine::GameObject* _forceAnswerButton = nullptr;
    Engine::GameObject* _moodMeter = nullptr;
    Engine::GameObject* _gameOverView = nullptr;
    Engine::GameObject* _pauseView = nullptr;
    Engine::GameObject* _speechLimitView = nullptr;
    ChallengeUtility::ConversationGenerator* _convGenerator = nullptr;
    Engine::GameObject* _speechBubble = nullptr;
    Engine::GameObject* _wordHighlighter = nullptr;
    Engine::GameObject* _animatedWordHighlighter = nullptr;
    Engine::EditorEvent<> _onChallengeComplete;
    std::string _menuBGM = "BGM1";

    // Services.
    Store::App* _app = nullptr;
    GameControllers::IUserDataManager* _userDataManager = nullptr;
    Engine::Preferences* _preferences = nullptr;
    Backend::IBackendClient* _backend = nullptr;
    GameControllers::GameDataManager* _injectedGameDataManager = nullptr;

    // Found or made at start-up.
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

    // State.
    bool _startedUp = false;
    bool _cantPlayNow = false;
    bool _passed = false;
    bool _failed = false;
    std::deque<float> _correctWordsPercentages;
    Engine::TaskHandle _talkTask;
    // Released, waiting for the speech service's last reports before scoring.
    bool _awaitingReports = false;
    Engine::TaskHandle _reportsTask;
    std::int32_t _numSpeechRequestsSent = 0;
    bool _speechEngineMetered = false;
    // The current line's audio is playing (not paused by the learner, not ended).
    bool _lineAudioPlaying = false;
    // Its own handle: CantSpeakNow ends it while the challenge goes on.
    Engine::Rx::Subscription _readerDialogueChanged;
    // A second bag: the audio and speech reports stop when the challenge
    // completes or fails, while the component lives on.
    Engine::Rx::DisposeBag _audioSubscriptions;
};

}  // namespace Vell::ChallengeControllers
