#pragma once
// Builds the running app from the engine's layers and runs its frame loop:
// in a window on real time, or headless on a fixed 1/60 s step, optionally
// driven by a script.
#include <memory>
#include <string>

#include "engine/render/CanvasMapping.h"
#include "engine/render/IdlePacing.h"
#include "engine/rx/Subscription.h"
#include "main/AppHostBackend.h"
#include "main/LogHistory.h"
#include "main/ProgramOptions.h"

namespace Vell::Engine {
class AudioSystem;
class FramePacer;
class RenderTarget;
class UiRuntime;
class Window;
class World;
}  // namespace Vell::Engine

namespace Vell::Program {

struct ScriptHooks;

class AppHost {
public:
    explicit AppHost(ProgramOptions options);
    ~AppHost();

    // Returns the process exit status.
    int Run();

    // One frame on the fixed step (headless and scripts).
    void StepFixedFrame();
    Engine::World& GetWorld();

    // Builds the app as Run() does (output, services, first scene) without
    // running a loop, for programs that drive the frames themselves
    // (benchmarks). False with the reason in error.
    bool SetUp(std::string& error);
    Engine::UiRuntime& Ui() { return *_ui; }
    // One frame of the window loop Run() uses: the window's events, one world
    // step on the real frame time, then the wait until the next frame is due
    // (60 a second; 20 once nothing has moved or been touched for a second,
    // when the first event ends the wait).
    // False once the window is closed, the program is asked to stop, or
    // there is no window.
    bool RunWindowFrame();
    // The window when one is open, else null.
    Engine::Window* GetWindow() { return _window; }

    static constexpr double kFixedFrameTime = 1.0 / 60.0;
    static constexpr int kHeadlessReplyWaitMs = 2000;

private:
    bool OpenOutput(std::string& error);
    int RunScript();
    int RunHeadlessLoop();
    int RunWindowLoop();
    void PumpWindowEvents(bool& quit);
    void AddInterfaceHooks(ScriptHooks& hooks);
    void SelectChallengeOfScene(const std::string& scene);

    ProgramOptions _options;
    LogHistory _logHistory;  // first, so it sees every line
    std::unique_ptr<RunBackend> _backend;  // outlives the world, whose objects hold it
    Engine::Rx::Subscription _backendService;  // _backend's client lent to the world's services
    Engine::Rx::Subscription _restoreWatch;
    std::unique_ptr<Engine::World> _world;
    std::unique_ptr<Engine::AudioSystem> _audio;
    Engine::Rx::Subscription _audioService;  // _audio lent to the world's services
    std::unique_ptr<Engine::RenderTarget> _target;
    Engine::Window* _window = nullptr;  // _target, when it is a window
    std::unique_ptr<Engine::UiRuntime> _ui;
    Engine::CanvasMapping _mapping;  // the pointer mapping last given to _ui
    std::unique_ptr<Engine::FramePacer> _pacer;  // the window loop's, made on its first frame
    Engine::IdlePacing _idlePacing;  // the window loop's rate: lower while all is quiet
    double _frameTime = kFixedFrameTime;  // real time of the window loop's last frame
    Engine::Rx::DisposeBag _worldListeners;  // the world's systems and scene-loaded listeners added here
};

}  // namespace Vell::Program
