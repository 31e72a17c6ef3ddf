#include "main/AppHost.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <iostream>

#include "engine/core/ApplicationEvents.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/media/playback/AudioSystem.h"
#include "engine/render/FramePacer.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/SdlClipboard.h"
#include "engine/render/Window.h"
#include "engine/storage/Resources.h"
#include "engine/ui/PicturePicker.h"
#include "menus/AboutMenuView.h"
#include "engine/ui/UiRuntime.h"
#include "main/ComponentRegistration.h"
#include "main/InterfaceQueries.h"
#include "main/ScriptDriver.h"
#include "challenge/ChallengeComponents.h"
#include "content/download/ContentDownloadHost.h"
#include "persistence/AppSettings.h"
#include "persistence/GameDataManager.h"
#include "navigation/MainInstaller.h"
#include "services/audio/AudioController.h"
#include "services/speech/SpeechController.h"
#include "store/App.h"
#include "store/StateDump.h"
#include "store/actions/ChallengeActions.h"
#include "store/thunks/ChallengeActionCreators.h"

namespace Vell::Program {
namespace {

// Set by the handler on whichever thread takes the signal (the audio and
// network threads do not block it), read by the frame loop: a lock-free atomic.
std::atomic<bool> gStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void RequestStop(int) { gStopRequested.store(true, std::memory_order_relaxed); }

std::vector<std::string> ReadSceneList() {
    std::vector<std::string> names;
    auto text = Engine::Resources::ReadText("Scenes/SceneList");
    if (!text) return names;
    try {
        auto json = Engine::Json::parse(*text);
        for (auto& name : json.at("scenes")) names.push_back(name.get<std::string>());
    } catch (const std::exception& error) {
        Engine::Log::Error(std::string("Scenes/SceneList.json: ") + error.what());
    }
    return names;
}

// Real frame times are capped so that a stall (a debugger, a slow disk)
// does not make the game clock jump.
constexpr double kMaxFrameTime = 0.1;

}  // namespace

AppHost::AppHost(ProgramOptions options) : _options(std::move(options)) {}

AppHost::~AppHost() {
    if (_world) {
        Engine::ApplicationEvents::Of(*_world).NotifyQuit();
        // Quitting inside a challenge closes it as leaving it would: what
        // its handlers write back (counters, analytics) is not lost.
        _world->DestroyAllObjects();
    }
    _restoreWatch.Dispose();
    _ui.reset();
    _audioService.Dispose();
    _audio.reset();
    _world.reset();
    _backendService.Dispose();
    _backend.reset();
    _target.reset();
    Engine::Log::CloseFile();
}

Engine::World& AppHost::GetWorld() { return *_world; }

bool AppHost::OpenOutput(std::string& error) {
    if (_options.headless) {
        auto headless = std::make_unique<Engine::HeadlessTarget>();
        if (!headless->IsValid()) {
            error = "The headless renderer could not start";
            return false;
        }
        _target = std::move(headless);
        return true;
    }
    auto window = std::make_unique<Engine::Window>();
    Engine::WindowOptions windowOptions;
    windowOptions.title = "Vell";
    if (!window->Open(windowOptions)) return false;  // the window has said why, in one line
    _window = window.get();
    _target = std::move(window);
    return true;
}

bool AppHost::SetUp(std::string& error) {
    if (!_options.dataDir.empty()) Engine::DataFolder::SetPath(_options.dataDir);
    Engine::Log::OpenFile((Engine::DataFolder::Path() / "vell.log").string());
    if (!_options.resources.empty()) Engine::Resources::SetRoot(_options.resources);
    if (!std::filesystem::is_directory(Engine::Resources::Root())) {
        error = "Built-in resources not found at " + Engine::Resources::Root().string();
        return false;
    }
    if (!OpenOutput(error)) return false;

    RegisterAllComponents();
    _world = std::make_unique<Engine::World>();
    _world->SetSceneList(ReadSceneList());
    // With a window, text fields copy and paste through the desktop's clipboard.
    if (_window) {
        _world->Services().Set<Engine::IClipboard>(std::make_unique<Engine::SdlClipboard>());
        _world->Services().Set<Engine::ITextInputArea>(
            std::make_unique<Engine::SdlTextInputArea>([this] { return _window->PointerMapping(); }));
    }

    // Audio: a virtual output that consumes audio as game time passes when
    // headless, else the sound device (or SDL's silent driver when none opens).
    _audio = std::make_unique<Engine::AudioSystem>(_world->Messages(), _options.headless);
    _audioService = _world->Services().SetScoped<Engine::AudioSystem>(*_audio);
    _worldListeners.Add(
        _world->AddSystem(Engine::FramePhase::Input, [this] { _audio->Advance(_world->Clock().UnscaledDeltaTime()); }));

    // Each loaded scene's challenge components get the run's services before
    // their first frame, and the game data's level id is the loaded scene's name.
    _worldListeners.Add(_world->AddSceneLoadedListener([this](const std::string& name, int) {
        Engine::Di::Container* container = GameControllers::MainInstaller::ProjectContainer(*_world);
        if (!container) return;
        if (auto* gameData = container->TryResolve<GameControllers::GameDataManager>()) gameData->SetCurrentLevelID(name);
        std::vector<Engine::GameObject*> roots;
        for (auto& root : _world->ActiveScene().Roots()) roots.push_back(root.get());
        for (Engine::GameObject* root : roots) ChallengeUtility::InjectChallengeComponents(*root, *container);
    }));

    _ui = std::make_unique<Engine::UiRuntime>(*_world);
    _mapping = _target->PointerMapping();
    _ui->SetMapping(_mapping);
    _ui->SetPresenter([this](const Engine::DrawList& list) { _target->Present(list); });

    std::string scene = _options.scene;
    if (scene.empty()) {
        if (_world->SceneList().empty()) {
            error = "No scene to start: Scenes/SceneList.json lists none";
            return false;
        }
        scene = _world->SceneList().front();
    }
    // The engines that play audio and judge speech, from the settings (or --speech).
    GameControllers::AppSettings settings = GameControllers::AppSettings::Load();
    std::string speechName = _options.speech.empty() ? settings.SpeechEngine : _options.speech;
    auto speechKind = Controllers::ParseSpeechEngineKind(speechName);
    if (!speechKind) {
        error = "Unknown speech engine '" + speechName + "' (recognizer, typed or desktop-test)";
        return false;
    }
    Controllers::SpeechServices speechServices;
    speechServices.native.microphone = !_options.headless;  // headless runs hear only say and say_wav
    // Services of the components the scene files make, read when they wake.
    _world->Services().Emplace<Controllers::SpeechControllerSettings>(
        Controllers::SpeechControllerSettings{*speechKind, std::move(speechServices)});
    auto audioKind = Controllers::ParseAudioEngineKind(settings.AudioEngine);
    if (!audioKind) {
        error = "Unknown audio engine '" + settings.AudioEngine + "' (native, desktop-test or none)";
        return false;
    }
    _world->Services().Emplace<Controllers::AudioControllerSettings>(Controllers::AudioControllerSettings{*audioKind});

    // The backend client of the run, lent to the world; its replies are
    // delivered at the start of each frame.
    std::string backendError;
    const auto backendChoice = ChooseBackend(_options.backend, settings.BackendEndpoint, backendError);
    if (!backendChoice) {
        error = backendError;
        return false;
    }
    try {
        _backend = std::make_unique<RunBackend>(*backendChoice, Engine::DataFolder::Path());
    } catch (const std::exception& backendFailure) {
        error = std::string("The backend could not start: ") + backendFailure.what();
        return false;
    }
    _backendService = _world->Services().SetScoped<Backend::IBackendClient>(_backend->Client());
    _backend->LendServices(_world->Services(), settings.AnalyticsEnabled);
    // Pictures for reports: the desktop's chooser (never headless) or this frame.
    Engine::PicturePicker& picker = Engine::PicturePicker::Of(*_world);
    picker.SetDesktopChooser(!_options.headless);
    UI::SystemBrowser::Of(*_world).SetLaunching(!_options.headless);  // headless runs only log the address
    picker.SetScratchFolder(Engine::DataFolder::Path());
    picker.SetScreenCapture([this](const std::filesystem::path& png) {
        _target->Present(_ui->BuildNow());
        return _target->Screenshot(png.string());
    });
    _worldListeners.Add(_world->AddSystem(Engine::FramePhase::Input,
                                          [this] { _backend->Update(_world->Clock().UnscaledTime()); }));

    // The first scene's installer builds the long-lived objects from these.
    GameControllers::StartupOptions startup;
    startup.DataFolder = Engine::DataFolder::Path();
    startup.ContentListingUrl = _options.contentUrl;
    if (!backendChoice->Embedded) startup.BackendEndpoint = backendChoice->Url;
    _world->Services().Emplace<GameControllers::StartupOptions>(std::move(startup));
    // Content updates keep the desktop's screensaver off and the window
    // loop at its full rate (they fetch a file a frame) while they run; a
    // headless frame waits for the transfer in flight like the backend's.
    GameControllers::ContentDownloadHost contentHost;
    if (_window) {
        contentHost.KeepScreenAwake = [this](bool keepAwake) {
            if (keepAwake) SDL_DisableScreenSaver();
            else SDL_EnableScreenSaver();
            _idlePacing.SetWorkRunning(keepAwake);
        };
    }
    if (_options.headless) contentHost.HeadlessTransferWaitMs = kHeadlessReplyWaitMs;
    contentHost.ListingUrl = _options.contentUrl;
    _world->Services().Emplace<GameControllers::ContentDownloadHost>(std::move(contentHost));

    // The first scene builds the run's long-lived objects (the Game Controller
    // with the store, the event bus and the audio service). A run that starts
    // on another scene builds them first, the way a run that begins on the
    // first scene and moves on has them.
    std::string loadError;
    const std::string firstScene = _world->SceneList().empty() ? std::string() : _world->SceneList().front();
    if (!firstScene.empty() && scene != firstScene) {
        if (!_world->LoadSceneNow(firstScene, &loadError)) {
            error = "Could not load the first scene '" + firstScene + "': " + loadError;
            return false;
        }
    }
    if (!_world->LoadSceneNow(scene, &loadError)) {
        error = "Could not start on scene '" + scene + "': " + loadError;
        return false;
    }
    if (const auto& startupError = GameControllers::MainInstaller::StartupError(*_world)) {
        error = "Start-up failed: " + *startupError;
        return false;
    }
    if (Engine::Di::Container* container = GameControllers::MainInstaller::ProjectContainer(*_world)) {
        if (Store::App* app = container->TryResolve<Store::App>()) {
            _restoreWatch = _backend->RestoreProgressOnFirstLogIn(*app);
            _backend->EnsureLocalAccount(*app, settings.PlaceholderAccount);
        }
    }
    if (scene != firstScene) SelectChallengeOfScene(scene);
    return true;
}

// A challenge scene opened from the command line is played as the challenge
// list would open it: its catalogue entry is selected at the difficulty its
// progress gives, so that its progress is recorded under its id.
void AppHost::SelectChallengeOfScene(const std::string& scene) {
    Engine::Di::Container* container = GameControllers::MainInstaller::ProjectContainer(*_world);
    Store::App* app = container ? container->TryResolve<Store::App>() : nullptr;
    if (!app || !app->Store()) return;
    const Store::State& state = app->Store()->GetState();
    if (state.SelectedChallenge >= 0) return;
    for (const auto& [id, challenge] : state.Challenges) {
        if (challenge.SceneName() != scene) continue;
        const float* progress = state.UserData.LevelProgress.Find(id);
        const int difficulty = Actions::ChallengeActionCreators::DifficultyFor(progress ? *progress : 0.0f,
                                                                               progress != nullptr,
                                                                               challenge.DifficultyLevels());
        app->Dispatch(Redux::MakeAction(Actions::SetCurrentChallengeAction(id, difficulty)));
        Engine::Log::Info("Started on the scene of challenge " + std::to_string(id) + " (" + challenge.ChallengeName() +
                          "), difficulty " + std::to_string(difficulty));
        return;
    }
}

void AppHost::StepFixedFrame() {
    // Headless frames run as fast as they can, far ahead of the wall clock;
    // the recogniser's thread and the backend's transfers work in real time,
    // so each frame waits for what was asked of them to be done (a backend
    // that does not answer holds a frame for at most kHeadlessReplyWaitMs).
    if (_options.headless) {
        if (auto* speech = Controllers::SpeechController::Instance(*_world)) speech->WaitForEngine();
        if (_backend) _backend->WaitForReplies(kHeadlessReplyWaitMs);
    }
    _world->Step(kFixedFrameTime);
}

int AppHost::Run() {
    std::string error;
    if (!SetUp(error)) {
        if (!error.empty()) Engine::Log::Error(error);
        return 1;
    }
    if (!_options.script.empty()) return RunScript();
    return _window ? RunWindowLoop() : RunHeadlessLoop();
}

void AppHost::AddInterfaceHooks(ScriptHooks& hooks) {
    Engine::UIInput& input = _ui->Input();
    hooks.click = [&input](const std::string& label) { return input.ClickByLabel(label); };
    auto byName = [this](const std::string& name, auto action) -> std::string {
        Engine::GameObject* object = _world->Find(name);
        if (!object) return "no active object named '" + name + "'";
        return action(*object);
    };
    hooks.press = [&input, byName](const std::string& name) {
        return byName(name, [&input](Engine::GameObject& object) { return input.PressObject(object); });
    };
    hooks.release = [&input, byName](const std::string& name) {
        return byName(name, [&input](Engine::GameObject& object) { return input.ReleaseObject(object); });
    };
    hooks.type = [&input](const std::string& text) { return input.TypeText(text); };
    hooks.key = [&input](const std::string& name) -> std::string {
        auto chord = Engine::UIInput::ParseChord(name);
        if (!chord) return "unknown key '" + name + "'";
        return input.PressKey(chord->first, chord->second);
    };
    hooks.screenshot = [this](const std::string& path) -> std::string {
        _target->Present(_ui->BuildNow());
        if (!_target->Screenshot(path)) return "could not write the screenshot " + path;
        return {};
    };
    hooks.textVisible = [this](const std::string& text) { return Engine::UIInput::AnyLabelShows(*_world, text); };
    hooks.query = [this](const std::string& name) { return QueryObject(*_world, name); };
    hooks.say = [this](const std::string& words) -> std::string {
        Controllers::SpeechController* speech = Controllers::SpeechController::Instance(*_world);
        if (!speech) return "no SpeechController in this scene";
        if (!speech->Say(words)) return "the speech engine could not take the words (see the log)";
        return {};
    };
    hooks.sayWav = [this](const std::string& path) -> std::string {
        Controllers::SpeechController* speech = Controllers::SpeechController::Instance(*_world);
        if (!speech) return "no SpeechController in this scene";
        if (!speech->SayWav(path)) return "could not use the recording " + path + " (see the log)";
        return {};
    };
    hooks.dumpState = [this]() -> std::optional<Engine::Json> {
        Engine::Di::Container* container = GameControllers::MainInstaller::ProjectContainer(*_world);
        Store::App* app = container ? container->TryResolve<Store::App>() : nullptr;
        if (!app || !app->Store()) return std::nullopt;
        return Store::StateDump(app->Store()->GetState());
    };
}

int AppHost::RunScript() {
    ScriptHooks hooks;
    hooks.stepFrame = [this] { StepFixedFrame(); };
    hooks.frameTime = kFixedFrameTime;
    AddInterfaceHooks(hooks);
    ScriptDriver driver(*_world, _logHistory, std::move(hooks));
    if (_options.script == "-") return driver.RunInteractive(std::cin, std::cout);
    std::ifstream file(_options.script);
    if (!file) {
        std::cerr << "vell: cannot read script " << _options.script << std::endl;
        return 2;
    }
    return driver.RunFile(file, _options.script, std::cerr);
}

int AppHost::RunHeadlessLoop() {
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    while (!gStopRequested) StepFixedFrame();
    Engine::Log::Info("Stopped");
    return 0;
}

void AppHost::PumpWindowEvents(bool& quit) {
    std::vector<Engine::InputEvent> events;
    _window->PollEvents(events);
    for (auto& event : events) {
        _idlePacing.NoteInput(event);
        if (event.type == Engine::InputEventType::Quit) {
            quit = true;
            continue;
        }
        if (event.type == Engine::InputEventType::ApplicationPause ||
            event.type == Engine::InputEventType::ApplicationResume) {
            Engine::ApplicationEvents::Of(*_world).NotifyPause(event.type == Engine::InputEventType::ApplicationPause);
            continue;
        }
        _ui->Post(std::move(event));
    }
    // Set again only when the window's size changed: setting it makes a new mapping function.
    const Engine::CanvasMapping mapping = _window->PointerMapping();
    if (mapping != _mapping) {
        _mapping = mapping;
        _ui->SetMapping(mapping);
    }
}

bool AppHost::RunWindowFrame() {
    if (!_window || gStopRequested) return false;
    if (!_pacer) {
        // While idle the wait ends at the first event, so a touch after a
        // quiet spell is answered at once, not at the next slow frame.
        _pacer = std::make_unique<Engine::FramePacer>(_idlePacing.FramesPerSecond(), Engine::FramePacer::Clock{},
                                                      [this](double seconds) {
                                                          if (_idlePacing.Idle()) return _window->WaitForEvent(seconds);
                                                          return Engine::FramePacer::Delay(seconds);
                                                      });
    }
    bool quit = false;
    PumpWindowEvents(quit);
    _world->Step(std::min(_frameTime, kMaxFrameTime));
    _idlePacing.NoteFrame(_frameTime, _window->LastChangedFraction(), _audio && _audio->GetMixer().VoiceCount() > 0);
    _pacer->SetFramesPerSecond(_idlePacing.FramesPerSecond());
    _frameTime = _pacer->WaitForNextFrame();
    return !quit && !gStopRequested;
}

int AppHost::RunWindowLoop() {
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    while (RunWindowFrame()) {
    }
    Engine::Log::Info("Window closed");
    return 0;
}

}  // namespace Vell::Program
