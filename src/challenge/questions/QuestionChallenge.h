#pragma once
// What the voice-mail and vocabulary-test controllers share: their scene
// references, their services, the answer cells, the message (or
// introduction) audio with its play / stop buttons and progress bar, pause,
// resume and quit, and the time since the scene was loaded.
//
// Services come from the container (Inject, before the scene's first frame,
// which is also when the scene's load time is taken) or from SetServices in
// tests. The game data manager is the scene's object named "GameDataManager"
// when there is one, else the container's.
//
// Main thread only. The content is a VoiceMail asset named by its resource
// path and read when the controller starts.
#include <cstdint>
#include <optional>
#include <string>

#include "challenge/ServicesInjected.h"
#include "challenge/questions/AnswerCells.h"
#include "content/VoiceMail.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/EditorEvent.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Types.h"
#include "engine/rx/Subscription.h"

namespace Vell::Store {
class App;
}
namespace Vell::Backend {
class IBackendClient;
}
namespace Vell::GameControllers {
class GameDataManager;
class IUserDataManager;
}  // namespace Vell::GameControllers
namespace Vell::Engine {
class RichTextLabel;
}
namespace Vell::UI {
class AudioProgressBar;
}
namespace Vell::Events {
class EventController;
class GameEvent;
class AudioFinishedPlayingEvent;
class PauseApplicationEvent;
class ResumeApplicationEvent;
class QuitChallengeEvent;
}  // namespace Vell::Events

namespace Vell::ChallengeControllers {

class QuestionChallenge : public Engine::Component, public ChallengeUtility::IServicesInjected {
public:
    void Inject(Engine::Di::Container& container) override;
    void SetServices(Store::App* app, GameControllers::IUserDataManager* userDataManager,
                     Backend::IBackendClient* backend, GameControllers::GameDataManager* gameDataManager = nullptr);

    // The message audio's controls.
    void PlayButtonPressed();
    void StopButtonPressed();

    void OnAudioFinishedPlaying(Events::AudioFinishedPlayingEvent& e);
    virtual void OnPaused(Events::PauseApplicationEvent& e);
    virtual void OnResume(Events::ResumeApplicationEvent& e);
    virtual void OnQuitChallenge(Events::QuitChallengeEvent& e);

    Engine::EditorEvent<>& OnChallengeComplete() { return _onChallengeComplete; }
    // Raised on a pass only, just before ChallengeComplete (the scene shows its
    // completion card with it; ChallengeComplete also follows a voice mail's failure).
    Engine::EditorEvent<>& OnChallengePassed() { return _onChallengePassed; }
    const DataContainers::VoiceMail& Content() const { return _content; }
    bool HasStarted() const { return _startedUp; }
    bool HasPassed() const { return _passed; }
    bool HasFailed() const { return _failed; }
    // The message audio is stopped (or has not begun).
    bool IsPaused() const { return _isPaused; }
    ChallengeUtility::AnswerCells& Answers() { return _answers; }

    // Registers the shared scene fields and controls on a derived type's describer.
    template <class T>
    static Engine::ComponentDescriber<T>& DescribeFields(Engine::ComponentDescriber<T>& d) {
        return d.Field("voiceMail", &QuestionChallenge::_voiceMail)
            .Field("readingChallenge", &QuestionChallenge::_readingChallenge)
            .Field("startScreen", &QuestionChallenge::_startScreen)
            .Field("readingDocumentText", &QuestionChallenge::_readingDocumentText)
            .Field("slider", &QuestionChallenge::_slider)
            .Field("playButtonObj", &QuestionChallenge::_playButtonObj)
            .Field("stopButtonObj", &QuestionChallenge::_stopButtonObj)
            .Field("layoutGroup", &QuestionChallenge::_layoutGroup)
            .Field("questionCellTemplate", &QuestionChallenge::_questionCellTemplate)
            .Field("correctAnswerColor", &QuestionChallenge::_correctAnswerColor)
            .Field("wrongAnswerColor", &QuestionChallenge::_wrongAnswerColor)
            .Field("gameOverView", &QuestionChallenge::_gameOverView)
            .Field("pauseView", &QuestionChallenge::_pauseView)
            .Field("onChallengeComplete", &QuestionChallenge::_onChallengeComplete)
            .Field("onChallengePassed", &QuestionChallenge::_onChallengePassed)
            .Method("PlayButtonPressed", &QuestionChallenge::PlayButtonPressed)
            .Method("StopButtonPressed", &QuestionChallenge::StopButtonPressed);
    }

protected:
    // Steps shared by both start-ups: the game data manager, the user data
    // manager, the App and the content, each failing with its fixed message.
    bool FindCollaborators();
    void SubscribeToBus();
    // Plays the opening dialogue's clip (at the challenge's difficulty) and
    // sets the progress bar to its length.
    void PlayMessage();
    std::int64_t TimeTaken() const;
    void Publish(Events::GameEvent&& e) const;
    Events::EventController* Bus() const;
    void SetActive(Engine::GameObject* object, bool active) const;
    void SetBarDisabled(bool disabled);
    void ShowMessageButtons(bool playing);
    void ReportFailure(std::string_view message) const;
    int DifficultyLevel() const;

    // Scene references.
    Engine::ResourcePath _voiceMail;
    bool _readingChallenge = false;
    Engine::GameObject* _startScreen = nullptr;
    Engine::RichTextLabel* _readingDocumentText = nullptr;
    UI::AudioProgressBar* _slider = nullptr;
    Engine::GameObject* _playButtonObj = nullptr;
    Engine::GameObject* _stopButtonObj = nullptr;
    Engine::GameObject* _layoutGroup = nullptr;
    Engine::ResourcePath _questionCellTemplate;
    Engine::Color _correctAnswerColor = *Engine::Color::FromHex("#2E7D32");
    Engine::Color _wrongAnswerColor = *Engine::Color::FromHex("#D32F2F");
    Engine::GameObject* _gameOverView = nullptr;
    Engine::GameObject* _pauseView = nullptr;
    Engine::EditorEvent<> _onChallengeComplete;
    Engine::EditorEvent<> _onChallengePassed;
    std::string _menuBGM = "BGM1";

    // Services.
    Store::App* _app = nullptr;
    GameControllers::IUserDataManager* _userDataManager = nullptr;
    Backend::IBackendClient* _backend = nullptr;
    GameControllers::GameDataManager* _injectedGameDataManager = nullptr;
    GameControllers::GameDataManager* _gameDataManager = nullptr;
    std::optional<double> _sceneLoadedAt;

    DataContainers::VoiceMail _content;
    ChallengeUtility::AnswerCells _answers;
    bool _startedUp = false;
    bool _passed = false;
    bool _failed = false;
    bool _isPaused = false;
    // The message was playing when the pause menu opened.
    bool _playingAtPause = false;
    // Dropped when the challenge ends, while the component lives on.
    Engine::Rx::DisposeBag _audioSubscriptions;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Vell::ChallengeControllers
