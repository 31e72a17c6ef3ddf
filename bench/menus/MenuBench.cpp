// vell-bench-menus: the learner's window (450 x 800, SDL's software renderer,
// the paced 60 fps loop, driven frame by frame through AppHost::RunWindowFrame,
// the loop a learner's vell runs) on the main menu.
//   idle_cpu_percent   CPU of the landing view left alone for 10 s (its
//                      illustration blinking and glowing; the loop steps
//                      20 frames a second once all is quiet), one core = 100
//   input_wake_ms      from an event arriving (a pointer move pushed by
//                      another thread) while the menu idles to the frame
//                      that takes it starting; median of 9 (the quiet
//                      rate's wait ends at the event, not at its 50 ms)
//   scene_change_ms    from asking for a scene to the new scene's first frame
//                      on the screen, the fade excluded: the time the request
//                      takes (the transition made) plus the time from the
//                      screen covered to the first frame drawn with the new
//                      scene; median of 5 changes from the menu to the sample
//                      challenge and back
// VELL_BENCH_SCENE=Demo measures the idle figure on another scene instead
// (the program's own floor: audio output, input polling, the paced loop).
// With no display the program runs itself again under xvfb-run; without one
// either, the figures are "unavailable" with the reason.
#include <SDL2/SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Window.h"
#include "engine/storage/Resources.h"
#include "main/AppHost.h"
#include "navigation/MainInstaller.h"
#include "navigation/SceneManager.h"
#include "navigation/Transition.h"
#include "store/App.h"
#include "store/actions/NavigationActions.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The app's own window loop (AppHost::RunWindowFrame), one paced frame at a time.
class Loop {
public:
    explicit Loop(Vell::Program::AppHost& host) : _host(host) {}
    bool Frame() { return _host.RunWindowFrame(); }
    bool Until(const std::function<bool()>& condition, double timeout) {
        const auto start = Clock::now();
        while (!condition()) {
            if (std::chrono::duration<double>(Clock::now() - start).count() > timeout || !Frame()) return false;
        }
        return true;
    }
    void For(double seconds) {
        const auto start = Clock::now();
        while (std::chrono::duration<double>(Clock::now() - start).count() < seconds && Frame()) {
        }
    }

private:
    Vell::Program::AppHost& _host;
};

// From a pointer move pushed by another thread while the loop waits idle
// to the return of the wait it ended (ms); negative when no wait returned.
double InputWake(Loop& loop, Vell::Engine::Window& window, double offsetSeconds) {
    loop.For(1.5);  // quiet again: the loop is on its slow rate
    std::atomic<bool> pushed{false};
    Clock::time_point at{};
    std::thread mover([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(offsetSeconds));
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = window.Width() / 2;
        event.motion.y = 10;
        at = Clock::now();
        pushed = true;
        SDL_PushEvent(&event);
    });
    double ms = -1;
    for (int frame = 0; frame < 100 && loop.Frame(); ++frame) {
        if (pushed) {
            ms = Ms(Clock::now() - at);
            break;
        }
    }
    mover.join();
    return ms;
}

// One scene change: request time plus covered-to-first-frame time (ms); negative on failure.
double ChangeScene(Loop& loop, Vell::Engine::World& world, const std::string& scene) {
    auto* app = Vell::GameControllers::MainInstaller::ProjectContainer(world)->TryResolve<Vell::Store::App>();
    auto* manager = world.Services().TryGet<Vell::GameControllers::SceneManager>();
    if (!app || !manager) return -1;
    Clock::time_point covered{}, shown{};
    bool loaded = false;
    auto onLoaded = world.AddSceneLoadedListener([&](const std::string& name, int) { loaded = name == scene; });
    // Render systems run in order: this one after the frame has been presented.
    auto afterPresent = world.AddSystem(Vell::Engine::FramePhase::Render, [&] {
        if (loaded && shown == Clock::time_point{}) shown = Clock::now();
    });
    const auto asked = Clock::now();
    app->Dispatch(Vell::Actions::ChangeSceneAction(scene, std::nullopt));
    const auto made = Clock::now();
    Vell::GameControllers::Transition* transition = manager->CurrentTransition();
    if (!transition) return -1;
    auto onCovered = transition->TransitionInCompleted().AddListener([&] { covered = Clock::now(); });
    if (!loop.Until([&] { return shown != Clock::time_point{}; }, 10)) return -1;
    loop.Until([&] { return !manager->IsTransitionRunning(); }, 5);
    return Ms(made - asked) + Ms(shown - covered);
}

bool Measure(std::string& reason) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("vell-bench-menus-" + std::to_string(getpid()));
    std::filesystem::remove_all(data);
    // A learner who has seen the tutorial: the first start opens the landing
    // menu itself (a new learner's first start goes on to the tutorial).
    const char* sceneAsked = std::getenv("VELL_BENCH_SCENE");  // set but empty under xvfb-run
    const std::string scene = sceneAsked ? sceneAsked : "";
    if (scene.empty()) {
        std::optional<std::string> userData = Vell::Engine::Resources::ReadText("JsonFiles/userData");
        const std::string unseen = "\"HasViewedTutorial\":false";
        const size_t at = userData ? userData->find(unseen) : std::string::npos;
        if (at == std::string::npos) {
            reason = "the built-in user data has no \"HasViewedTutorial\":false to change";
            return false;
        }
        userData->replace(at, unseen.size(), "\"HasViewedTutorial\":true");
        std::filesystem::create_directories(data);
        std::ofstream(data / "userData.json", std::ios::binary) << *userData;
    }
    Vell::Program::ProgramOptions options;
    options.dataDir = data.string();
    options.speech = "typed";
    options.scene = scene;
    Vell::Program::AppHost host(options);
    std::string error;
    const bool up = host.SetUp(error);
    if (!up || !host.GetWindow()) {
        reason = up ? "no window" : error;
        std::filesystem::remove_all(data);
        return false;
    }
    Vell::Engine::World& world = host.GetWorld();
    Loop loop(host);

    loop.For(2.0);  // the landing panels slide in and settle
    if (world.ActiveScene().Name() != (scene.empty() ? "Start" : scene)) {
        reason = "the idle figure would be of scene " + world.ActiveScene().Name();
        std::filesystem::remove_all(data);
        return false;
    }
    const long drawn0 = host.GetWindow()->FramesDrawn();
    const uint64_t stepped0 = world.Clock().FrameCount();
    const double cpu0 = CpuSeconds();
    const auto wall0 = Clock::now();
    loop.For(10.0);
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    const double idle = 100.0 * (CpuSeconds() - cpu0) / wall;
    const long drawn = host.GetWindow()->FramesDrawn() - drawn0;
    const uint64_t stepped = world.Clock().FrameCount() - stepped0;

    std::vector<double> wakes;
    for (int i = 0; i < 9; ++i) wakes.push_back(InputWake(loop, *host.GetWindow(), 0.2 + 0.011 * i));
    std::sort(wakes.begin(), wakes.end());
    if (wakes.front() < 0) {
        reason = "a pushed event never reached the loop";
        std::filesystem::remove_all(data);
        return false;
    }

    std::vector<double> changes;
    for (int i = 0; i < 5; ++i) {
        for (const char* scene : {"EP1_Meeting", "Start"}) {
            const double ms = ChangeScene(loop, world, scene);
            if (ms < 0) {
                reason = std::string("the change to ") + scene + " did not complete";
                std::filesystem::remove_all(data);
                return false;
            }
            changes.push_back(ms);
            loop.For(0.3);
        }
    }
    std::filesystem::remove_all(data);
    std::sort(changes.begin(), changes.end());
    std::printf("idle menu: %llu frames stepped and %ld drawn in %.1f s; scene changes: fastest %.1f ms, slowest %.1f ms\n",
                (unsigned long long)stepped, drawn, wall, changes.front(), changes.back());
    std::printf("idle_cpu_percent %.2f %%\n", idle);
    std::printf("input_wake_ms %.2f ms\n", wakes[wakes.size() / 2]);
    std::printf("scene_change_ms %.1f ms\n", changes[changes.size() / 2]);
    return true;
}

void Unavailable(const std::string& reason) {
    std::printf("window not measured: %s\n", reason.c_str());
    std::printf("idle_cpu_percent unavailable %%\n");
    std::printf("input_wake_ms unavailable ms\n");
    std::printf("scene_change_ms unavailable ms\n");
}

bool RunUnderXvfb(std::string& reason) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        reason = "no display and xvfb-run is not installed";
        return false;
    }
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        reason = "cannot find this program's path";
        return false;
    }
    const std::string command =
        "VELL_BENCH_MENUS_NESTED=1 VELL_BENCH_SCENE=$VELL_BENCH_SCENE xvfb-run -a -s '-screen 0 1280x1024x24' '" + std::string(self) + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        reason = "cannot start xvfb-run";
        return false;
    }
    std::vector<std::string> figures;
    char line[2048];
    while (std::fgets(line, sizeof line, pipe)) {
        const std::string text(line);
        if (text.rfind("idle_cpu_percent", 0) == 0 || text.rfind("input_wake_ms", 0) == 0 ||
            text.rfind("scene_change_ms", 0) == 0)
            figures.push_back(text);
        else if (text.rfind("[INFO]", 0) != 0) std::printf("  [xvfb] %s", text.c_str());
    }
    const int status = pclose(pipe);
    if (figures.empty()) {
        reason = "the run under xvfb-run gave no figures (status " + std::to_string(status) + ")";
        return false;
    }
    for (const std::string& figure : figures) std::fputs(figure.c_str(), stdout);
    return true;
}

}  // namespace

int main() {
    const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    std::string reason;
    if (!haveDisplay && !std::getenv("VELL_BENCH_MENUS_NESTED")) {
        std::printf("no display: measuring the window under xvfb-run\n");
        std::fflush(stdout);
        if (!RunUnderXvfb(reason)) Unavailable(reason);
        return 0;
    }
    if (!Measure(reason)) Unavailable(reason);
    return 0;
}
