#include "main/AppHost.h"

#include <csignal>
#include <fstream>
#include <iostream>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/media/playback/AudioSystem.h"
#include "engine/storage/Resources.h"
#include "main/ComponentRegistration.h"
#include "main/ScriptDriver.h"

namespace Vell::Program {
namespace {

volatile std::sig_atomic_t gStopRequested = 0;

void RequestStop(int) { gStopRequested = 1; }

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

}  // namespace

AppHost::AppHost(ProgramOptions options) : _options(std::move(options)) {}

AppHost::~AppHost() {
    if (Engine::AudioSystem::Current() == _audio.get()) Engine::AudioSystem::SetCurrent(nullptr);
    _audio.reset();
    if (Engine::World::Current() == _world.get()) Engine::World::SetCurrent(nullptr);
    _world.reset();
    Engine::Log::CloseFile();
}

Engine::World& AppHost::GetWorld() { return *_world; }

bool AppHost::SetUp(std::string& error) {
    if (!_options.dataDir.empty()) Engine::DataFolder::SetPath(_options.dataDir);
    Engine::Log::OpenFile((Engine::DataFolder::Path() / "vell.log").string());
    if (!_options.resources.empty()) Engine::Resources::SetRoot(_options.resources);
    if (!std::filesystem::is_directory(Engine::Resources::Root())) {
        error = "Built-in resources not found at " + Engine::Resources::Root().string();
        return false;
    }
    RegisterAllComponents();
    _world = std::make_unique<Engine::World>();
    Engine::World::SetCurrent(_world.get());
    _world->SetSceneList(ReadSceneList());

    // Audio: a virtual output that consumes audio as game time passes when
    // headless, else the sound device (or SDL's silent driver when none opens).
    _audio = std::make_unique<Engine::AudioSystem>(_world->Messages(), _options.headless);
    Engine::AudioSystem::SetCurrent(_audio.get());
    _world->AddSystem(Engine::FramePhase::Input, [this] { _audio->Advance(_world->Clock().UnscaledDeltaTime()); });

    std::string scene = _options.scene;
    if (scene.empty()) {
        if (_world->SceneList().empty()) {
            error = "No scene to start: Scenes/SceneList.json lists none";
            return false;
        }
        scene = _world->SceneList().front();
    }
    std::string loadError;
    if (!_world->LoadSceneNow(scene, &loadError)) {
        error = "Could not start on scene '" + scene + "': " + loadError;
        return false;
    }
    return true;
}

void AppHost::StepFixedFrame() { _world->Step(kFixedFrameTime); }

int AppHost::Run() {
    std::string error;
    if (!SetUp(error)) {
        std::cerr << "vell: " << error << std::endl;
        Engine::Log::Error(error);
        return 1;
    }
    if (!_options.script.empty()) return RunScript();
    return RunLoop();
}

int AppHost::RunScript() {
    ScriptHooks hooks;
    hooks.stepFrame = [this] { StepFixedFrame(); };
    hooks.frameTime = kFixedFrameTime;
    ScriptDriver driver(*_world, _logHistory, std::move(hooks));
    if (_options.script == "-") return driver.RunInteractive(std::cin, std::cout);
    std::ifstream file(_options.script);
    if (!file) {
        std::cerr << "vell: cannot read script " << _options.script << std::endl;
        return 2;
    }
    int status = driver.RunFile(file, _options.script, std::cerr);
    return status;
}

int AppHost::RunLoop() {
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    while (!gStopRequested) StepFixedFrame();
    Engine::Log::Info("Stopped");
    return 0;
}

}  // namespace Vell::Program
