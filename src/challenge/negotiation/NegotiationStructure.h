#pragma once
// The controller of a branching negotiation scene. The other party's Read
// lines play and advance when their audio ends; for a Spoken line the learner
// holds the talk button and speaks straight away (no model line first), and
// on release the line is scored, the mood steps and the reader moves on. At a
// turning point the choices appear as buttons "ChoiceButton1" ... "ChoiceButtonN"
// in _optionsView, labelled with each option's description; a choice may
// carry mood points, applied when it is pressed. Passed when the reader
// finishes, failed as soon as the mood bottoms out.
//
// Index:
//   scene references, services        Inject / SetServices, FindCollaborators
//   Start                              start-up, line listeners (a)-(g), image preloading
//   talk                               talkButtonTouchBegin / Ended, OnFinishedSpeakingEvent
//   choices                            DisplayOptionsToUser, DisplayBranchingOptionsToUser, OptionButtonPressed
//   pass, fail, stop, pause, resume, quit
//
// Release: the listening period is stopped on release so that the speech
// service judges the line's last words; when their reports follow the stop
// (StopListeningEvent::ReportsFollow), FinishedSpeakingEvent is published once
// SpeechReportsDeliveredEvent arrives (at most 3 s of game time), and the
// controller scores the line in its own handler of that event.
//
// The played lines, with the Spoken lines' right and wrong word indexes, are
// recorded in the game data manager for the review; a failure leaves them.
// Pass and fail each run at most once. Main thread only.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "challenge/presentation/PresentationInterfaces.h"
#include "content/BranchingConversation.h"
#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"
#include "engine/core/FieldCodec.h"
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
namespace Vell::Events {
class GameEvent;
class EventController;
class AudioFinishedPlayingEvent;
class FinishedSpeakingEvent;
class HeardRealtimeSpeechEvent;
class PauseApplicationEvent;
class ResumeApplicationEvent;
class QuitChallengeEvent;
class SpeechReportsDeliveredEvent;
}  // namespace Vell::Events
namespace Vell::UI {
class OptionButton;
}
namespace Vell::ChallengeUtility {
class DialogueSpeaker;
class MoodController;
class NegotiationReader;
}  // namespace Vell::ChallengeUtility

namespace Vell::ChallengeControllers {

class NegotiationStructure : public Engine::Component {
public:
    static constexpr const char* UserLoginIdKey = "UserLoginID";
    static constexpr const char* ChoiceButtonPrefix = "ChoiceButton";

    // Takes the user data manager, App, preferences, backend client and the
    // long-lived game data manager. Without a call before the first frame
    // they are taken from the world's container.
    void Inject(Engine::Di::Container& container);
    void SetServices(Store::App* app, GameControllers::IUserDataManager* userDataManager,
                     Engine::Preferences* preferences, Backend::IBackendClient* backend);

    // Controls bound with the scene.
    void talkButtonTouchBegin();
    void talkButtonTouchEnded();
    void CantSpeakNow();
    void ForceButtonPressed();
    void NextBtnCallback();
    void BeginButtonPressed();
    void TalkBtnCallback();
    // A choice button was pressed: index in the choices on screen, from 0.
    void OptionButtonPressed(int index);

    // Bus handlers.
    void OnAudioFinishedPlaying(Events::AudioFinishedPlayingEvent& e);
    void OnFinishedSpeakingEvent(Events::FinishedSpeakingEvent& e);
    void OnSpeechReportsDelivered(Events::SpeechReportsDeliveredEvent& e);
    void OnHeardRealtimeSpeech(Events::HeardRealtimeSpeechEvent& e);
    void OnPaused(Events::PauseApplicationEvent& e);
    void OnResumed(Events::ResumeApplicationEvent& e);
    void OnQuitChallenge(Events::QuitChallengeEvent& e);

    Engine::EditorEvent<>& OnChallengeComplete() { return _onChallengeComplete; }

    // State, for tests and the scene.
    bool HasStarted() const { return _startedUp; }
    bool HasPassed() const { return _passed; }
    bool HasFailed() const { return _failed; }
    bool IsListenOnly() const { return _cantPlayNow; }
    const std::deque<float>& CorrectWordsPercentages() const { return _correctWordsPercentages; }
    const std::vector<Engine::GameObject*>& ChoiceButtons() const { return buttons; }
    const DataContainers::BranchingConversation& Conversation() const { return _content; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    friend void RegisterNegotiationComponents();
    Events::EventController* Bus() const;
    void Publish(Events::GameEvent&& e) const;

    bool FindCollaborators();
    void AddLineListeners();
    void SubscribeToBus();
    void PreloadImages();
    void OnLineChanged(const DataContainers::DialogueData& line);
    void ReaderDialogueChanged(const DataContainers::DialogueData& line);
    // Plays a line's audio; returns its length in seconds.
    float PlayLine(const DataContainers::DialogueData& line);
    Engine::Task TalkPreparation();
    Engine::Task AwaitLastReports();
    Engine::Task RunAnimation();
    void RestartFrameAnimation();
    void StopFrameAnimation();
    void FinishSpeaking();
    template <class Choice>
    void ShowChoices(const std::vector<Choice>& choices);
    void RemoveChoiceButtons();
    void ApplyChoiceMood(int points);
    void ChallengeCompleted();
    void ChallengeFailed();
    void StopChallenge();
    void SendWordsSpokenAnalytics();
    void SetActive(Engine::GameObject* object, bool active);
    void ShowImage(Engine::GameObject* layer, const std::string& path);
    const DataContainers::DialogueData* CurrentLine() const;

    // Scene references.
    Engine::GameObject* _bgLayerObject = nullptr;
    Engine::GameObject* _characterLayerObject = nullptr;
    Engine::GameObject* _animLayerObject = nullptr;
    Engine::GameObject* _talkButton = nullptr;
    Engine::GameObject* _nextButtonGO = nullptr;
    Engine::GameObject* _forceAnswerButton = nullptr;
    Engine::GameObject* _optionsView = nullptr;
    Engine::GameObject* _gameOverView = nullptr;
    Engine::GameObject* _pauseView = nullptr;
    Engine::ResourcePath _conversation;
    Engine::ResourcePath _choiceButtonTemplate{"Prefabs/Negotiation/ChoiceButton"};
    Engine::GameObject* _speechBubble = nullptr;
    Engine::GameObject* _wordHighlighter = nullptr;
    Engine::GameObject* _animatedWordHighlighter = nullptr;
    Engine::GameObject* _moodMeter = nullptr;
    Engine::EditorEvent<> _onChallengeComplete;
    std::string _menuBGM = "BGM1";

    // Services.
    bool _injected = false;
    Store::App* _app = nullptr;
    GameControllers::IUserDataManager* _userDataManager = nullptr;
    Engine::Preferences* _preferences = nullptr;
    Backend::IBackendClient* _backend = nullptr;
    GameControllers::GameDataManager* _injectedGameDataManager = nullptr;

    // Found or made at start-up.
    DataContainers::BranchingConversation _content;
    GameControllers::GameDataManager* _gameDataManager = nullptr;
    ChallengeUtility::ISpeechBubble* _bubble = nullptr;
    ChallengeUtility::IWordHighlighter* _highlighter = nullptr;
    ChallengeUtility::IReadingHighlighter* _readingHighlighter = nullptr;
    ChallengeUtility::DialogueSpeaker* _speaker = nullptr;
    ChallengeUtility::NegotiationReader* _reader = nullptr;
    ChallengeUtility::MoodController* _mood = nullptr;
    std::unique_ptr<ChallengeUtility::ITextAnimationContainer> _textAnimations;
    std::unique_ptr<ChallengeUtility::IWordSpokenAnimator> _wordSpokenAnimator;

    // State.
    bool _startedUp = false;
    bool _cantPlayNow = false;
    bool _passed = false;
    bool _failed = false;
    bool _talking = false;
    bool _awaitingReports = false;
    bool _releasePending = false;
    // A line's audio is playing (started, not ended).
    bool _lineAudioPlaying = false;
    std::deque<float> _correctWordsPercentages;
    std::vector<Engine::GameObject*> buttons;
    // The mood points of the choices on screen, by index.
    std::vector<int> _choiceMoodPoints;
    std::map<std::string, std::string> _preloadedBackgrounds;
    std::map<std::string, std::string> _preloadedCharacterAssets;
    std::map<std::string, std::string> _preloadedAnimationLayerAssets;
    Engine::TaskHandle _talkTask;
    Engine::TaskHandle _reportsTask;
    Engine::TaskHandle _frameTask;
    Engine::Rx::Subscription _readerDialogueChanged;
    Engine::Rx::DisposeBag _audioSubscriptions;
};

}  // namespace Vell::ChallengeControllers
