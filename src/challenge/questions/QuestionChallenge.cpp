/*
 * Shared behaviour of the question challenges: collecting services, playing the message audio, and
 * handling pause, resume and quit. Inject or SetServices fills the service pointers first;
 * FindCollaborators then checks them, loads the content that PlayMessage reads and configures the
 * answer cells. The play and stop buttons and the audio-finished event all record their outcome in
 * _isPaused, and the slider and the two buttons are updated with it. The pause menu reads that
 * flag to decide whether the dialogue should start again on resume.
 */
#include "challenge/questions/QuestionChallenge.h"

#include "challenge/ContentAssetLoader.h"
#include "challenge/Failure.h"
#include "challenge/questions/ChallengeReport.h"
#include "effects/ProgressBars.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "engine/ui/text/RichTextLabel.h"
#include "persistence/GameDataManager.h"
#include "persistence/IUserDataManager.h"
#include "services/events/Events.h"
#include "store/App.h"
#include "backend/IBackendClient.h"

namespace Vell::ChallengeControllers {

// Missing services are not reported here. FindCollaborators later checks all of them but the
// backend, so a null backend does not stop the start-up.
void QuestionChallenge::Inject(Engine::Di::Container& container) {
    _app = container.TryResolve<Store::App>();
    _userDataManager = container.TryResolve<GameControllers::IUserDataManager>();
    _backend = container.TryResolve<Backend::IBackendClient>();
    _injectedGameDataManager = container.TryResolve<GameControllers::GameDataManager>();
    _sceneLoadedAt = GetWorld().Clock().Time();
}

void QuestionChallenge::SetServices(Store::App* app, GameControllers::IUserDataManager* userDataManager,
                                    Backend::IBackendClient* backend, GameControllers::GameDataManager* gameDataManager) {
    _app = app;
    _userDataManager = userDataManager;
    _backend = backend;
    _injectedGameDataManager = gameDataManager;
    _sceneLoadedAt = GetWorld().Clock().Time();
}

void QuestionChallenge::Awake() {
    // Made without a container (a test world): the time starts with the object.
    if (!_sceneLoadedAt) _sceneLoadedAt = GetWorld().Clock().Time();
}

void QuestionChallenge::ReportFailure(std::string_view message) const { ChallengeUtility::ReportFailure(message); }

// The checks run in a fixed order and stop at the first failure, so one call reports at most one
// message. The answer cells are configured only after every check has passed.
bool QuestionChallenge::FindCollaborators() {
    Engine::GameObject* gameDataObject = GetWorld().Find("GameDataManager", true);
    _gameDataManager = gameDataObject ? gameDataObject->GetComponent<GameControllers::GameDataManager>() : nullptr;
    // The injected manager is also used when the named object exists but does not carry the
    // component.
    if (!_gameDataManager) _gameDataManager = _injectedGameDataManager;
    if (!_gameDataManager) {
        ReportFailure("No GameDataManager specified");
        return false;
    }
    if (!_userDataManager) {
        ReportFailure("No UserDataManager specified");
        return false;
    }
    auto content = ChallengeUtility::LoadContentAsset<DataContainers::VoiceMail>(_voiceMail);
    if (!content) {
        ReportFailure("Voice mail was null! ensure a voicemail has been properly set in order to load data");
        return false;
    }
    _content = std::move(*content);
    if (!_app || !_app->Store()) {
        ReportFailure(std::string(TypeInfo() ? TypeInfo()->Name() : "QuestionChallenge") + ": no App with a store");
        return false;
    }
    _answers.Configure(this, _layoutGroup, _questionCellTemplate);
    return true;
}

void QuestionChallenge::SubscribeToBus() {
    auto* bus = Bus();
    if (!bus) return;
    using Events::EventDelegate;
    using Self = QuestionChallenge;
    // This subscription gets its own bag so that it can be dropped separately; pause, resume and
    // quit go to Disposables and keep working after that.
    bus->SubscribeScoped(EventDelegate<Events::AudioFinishedPlayingEvent>(this, &Self::OnAudioFinishedPlaying))
        .AddTo(_audioSubscriptions);
    bus->SubscribeScoped(EventDelegate<Events::PauseApplicationEvent>(this, &Self::OnPaused)).AddTo(Disposables());
    bus->SubscribeScoped(EventDelegate<Events::ResumeApplicationEvent>(this, &Self::OnResume)).AddTo(Disposables());
    bus->SubscribeScoped(EventDelegate<Events::QuitChallengeEvent>(this, &Self::OnQuitChallenge)).AddTo(Disposables());
}

int QuestionChallenge::DifficultyLevel() const {
    return _app && _app->Store() ? _app->Store()->GetState().CurrentDifficultyLevel : 0;
}

void QuestionChallenge::PlayMessage() {
    // The event is a named local, not a temporary, because its length is read back after Publish.
    Events::PlayAudioEvent play(ChallengeUtility::LevelClipName(_content.OpeningDialogue.AudioLocation, DifficultyLevel()));
    if (auto* bus = Bus()) bus->Publish(play);  // the audio service writes the clip's length into it
    if (_slider) _slider->setMaxValue(play.AudioLength());
    SetBarDisabled(false);
    _isPaused = false;
    if (_slider) _slider->SetPlaybackPaused(false);
    ShowMessageButtons(true);
}

void QuestionChallenge::SetBarDisabled(bool disabled) {
    if (_slider) _slider->SetDisableSlider(disabled);
}

void QuestionChallenge::ShowMessageButtons(bool playing) {
    SetActive(_playButtonObj, !playing);
    SetActive(_stopButtonObj, playing);
}

void QuestionChallenge::OnAudioFinishedPlaying(Events::AudioFinishedPlayingEvent&) {
    // A finished message counts as paused, so opening and closing the pause menu afterwards does
    // not start it again. Unlike a press of the stop button, this leaves the slider enabled.
    _isPaused = true;
    if (_slider) _slider->SetPlaybackPaused(true);
    ShowMessageButtons(false);
}

void QuestionChallenge::PlayButtonPressed() {
    // Presses are ignored until the challenge has started up, and throughout a reading challenge.
    if (!_startedUp || _readingChallenge) return;
    Publish(Events::PlayCurrentDialogueEvent());
    SetBarDisabled(false);
    _isPaused = false;
    if (_slider) _slider->SetPlaybackPaused(false);
    ShowMessageButtons(true);
}

void QuestionChallenge::StopButtonPressed() {
    if (!_startedUp || _readingChallenge) return;
    Publish(Events::PauseCurrentDialogueEvent());
    // The slider stays disabled until PlayButtonPressed or PlayMessage enables it again.
    SetBarDisabled(true);
    _isPaused = true;
    if (_slider) _slider->SetPlaybackPaused(true);
    ShowMessageButtons(false);
}

void QuestionChallenge::OnPaused(Events::PauseApplicationEvent&) {
    SetActive(_pauseView, true);
    GetWorld().Clock().SetTimeScale(0);
    Publish(Events::PauseAudioEvent(_menuBGM));
    // Worked out before the dialogue is paused, so nothing that the pause event sets off can
    // change the answer. _isPaused itself is left alone, which keeps the learner's own stop apart
    // from the menu's pause. After a pass or a failure the result is false, so the message does
    // not restart.
    _playingAtPause = !_isPaused && !_passed && !_failed;
    Publish(Events::PauseCurrentDialogueEvent());
}

void QuestionChallenge::OnResume(Events::ResumeApplicationEvent&) {
    SetActive(_pauseView, false);
    GetWorld().Clock().SetTimeScale(1);
    Publish(Events::ResumeAudioEvent(_menuBGM));
    // A message the learner had stopped, or that had ended, stays as it was.
    if (_playingAtPause) Publish(Events::PlayCurrentDialogueEvent());
    // Cleared so that a second resume without a pause in between does not start the message again.
    _playingAtPause = false;
}

void QuestionChallenge::OnQuitChallenge(Events::QuitChallengeEvent&) {
    // Quitting can follow OnPaused, which set the time scale to 0; without this line the world's
    // clock would keep that scale.
    GetWorld().Clock().SetTimeScale(1);
    Publish(Events::StopAudioEvent(_menuBGM));
    Publish(Events::UnloadDialogueAudioEvent());
    // The manager is still null when the quit comes before FindCollaborators has run.
    if (_gameDataManager) _gameDataManager->ClearData();
}

std::int64_t QuestionChallenge::TimeTaken() const {
    // Loaded at 10.0 and asked at 72.5, the difference is 62.5 and the result 62, as halves go to
    // the even neighbour. Without a recorded load time the count starts at clock time 0.
    return ChallengeUtility::RoundHalfToEven(GetWorld().Clock().Time() - _sceneLoadedAt.value_or(0));
}

void QuestionChallenge::OnDestroy() { _audioSubscriptions.DisposeAll(); }

Events::EventController* QuestionChallenge::Bus() const {
    auto* bus = Events::EventController::Instance(GetWorld());
    if (!bus) Engine::Log::Error("No event bus");
    return bus;
}

void QuestionChallenge::Publish(Events::GameEvent&& e) const {
    // The rvalue parameter lets callers pass a temporary; inside it has a name, so the bus
    // receives it as an ordinary modifiable event.
    if (auto* bus = Bus()) bus->Publish(e);
}

void QuestionChallenge::SetActive(Engine::GameObject* object, bool active) const {
    if (object) object->SetActive(active);
}

}  // namespace Vell::ChallengeControllers
