// vell-bench-challenge: the learner's window (450 x 800, SDL's software
// renderer, the paced 60 fps loop) running the sample conversation challenge.
//   fps, cpu_percent                  while Ken's model line plays and its words
//                                     dim in step with the audio (the whole line)
//   fps_talking, cpu_percent_talking  holding the talk button: the line's words
//                                     light up and dim, the rings pulse (3 s)
// CPU is user + system time of the whole process (every thread) over the
// stretch's wall time, one core = 100. With no display the program runs
// itself again under xvfb-run; without one either, the figures are
// "unavailable" with the reason.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/FramePacer.h"
#include "engine/render/Window.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UiRuntime.h"
#include "main/AppHost.h"
#include "services/speech/SpeechController.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Stretch {
    long frames = 0;
    long drawn = 0;
    double wall = 0;
    double cpu = 0;
    double Fps() const { return wall > 0 ? double(frames) / wall : 0; }
    double CpuPercent() const { return wall > 0 ? 100.0 * cpu / wall : 0; }
};

// The app's own window loop, one paced frame at a time.
class Loop {
public:
    explicit Loop(Vell::Program::AppHost& host) : _host(host), _window(*host.GetWindow()) {}

    bool Frame() {
        std::vector<Vell::Engine::InputEvent> events;
        _window.PollEvents(events);
        for (auto& event : events) {
            if (event.type == Vell::Engine::InputEventType::Quit) return false;
            _host.Ui().Post(std::move(event));
        }
        _host.GetWorld().Step(std::min(_frameTime, 0.1));
        _frameTime = _pacer.WaitForNextFrame();
        return true;
    }
    // Runs frames until the condition holds; false after `timeout` seconds.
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
    // Measures the frames run by `body`.
    Stretch Measure(const std::function<void()>& body) {
        Stretch s;
        const long frames0 = _frames, drawn0 = _window.FramesDrawn();
        const double cpu0 = CpuSeconds();
        const auto wall0 = Clock::now();
        _counting = true;
        body();
        _counting = false;
        s.wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        s.cpu = CpuSeconds() - cpu0;
        s.frames = _frames - frames0;
        s.drawn = _window.FramesDrawn() - drawn0;
        return s;
    }
    void CountFrame() {
        if (_counting) ++_frames;
    }

private:
    Vell::Program::AppHost& _host;
    Vell::Engine::Window& _window;
    Vell::Engine::FramePacer _pacer{60};
    double _frameTime = 1.0 / 60;
    long _frames = 0;
    bool _counting = false;
};

bool Active(Vell::Engine::World& world, const char* name) {
    Vell::Engine::GameObject* object = world.Find(name);
    return object && object->ActiveInHierarchy();
}

// Plays into the challenge and prints the figure lines; false with the reason.
bool Measure(std::string& reason) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / ("vell-bench-challenge-" + std::to_string(getpid()));
    std::filesystem::remove_all(data);
    Vell::Program::ProgramOptions options;
    options.dataDir = data.string();
    options.scene = "EP1_Meeting";
    options.speech = "typed";  // the window's cost, not the recogniser's (vell-bench-speech)
    Vell::Program::AppHost host(options);
    std::string error;
    const bool up = host.SetUp(error);
    if (!up || !host.GetWindow()) {
        reason = up ? "no window" : error;
        std::filesystem::remove_all(data);
        return false;
    }
    Vell::Engine::World& world = host.GetWorld();
    Vell::Engine::UIInput& input = host.Ui().Input();
    Loop loop(host);
    auto counting = world.AddSystem(Vell::Engine::FramePhase::Render, [&] { loop.CountFrame(); });

    bool ok = true;
    Stretch model, talking;
    loop.For(0.5);
    if (!input.ClickByLabel("Start").empty()) ok = false;
    // Ms. Carter's line plays first; Ken's model line then plays with its dimming.
    ok = ok && loop.Until([&] { return Active(world, "PauseButton"); }, 30);
    if (ok) model = loop.Measure([&] { ok = loop.Until([&] { return Active(world, "ContinueButton"); }, 30); });
    if (ok) {
        ok = input.ClickByLabel("Continue").empty();
        loop.For(0.3);
    }
    if (ok) {
        Vell::Engine::GameObject* talk = world.Find("TalkButton");
        ok = talk && input.PressObject(*talk).empty();
        loop.For(0.4);
        auto* speech = Vell::Controllers::SpeechController::Instance(world);
        ok = ok && speech && speech->Say("Good morning Ms Carter It's a pleasure to meet you");
        talking = loop.Measure([&] { loop.For(3.0); });
        const auto& stats = host.GetWindow()->GetRenderer().LastFrame();
        std::printf("a talking frame: %d quads, %d images, %d glyphs, %d lines, %lld pixels painted\n", stats.quads,
                    stats.images, stats.glyphs, stats.lines, stats.paintedPixels);
        if (talk) input.ReleaseObject(*talk);
        loop.For(0.5);
    }
    std::filesystem::remove_all(data);
    if (!ok) {
        reason = "the challenge did not reach its first spoken line";
        return false;
    }
    std::printf("model line: %ld frames in %.2f s, %ld drawn, %.3f s CPU\n", model.frames, model.wall, model.drawn,
                model.cpu);
    std::printf("talking: %ld frames in %.2f s, %ld drawn, %.3f s CPU\n", talking.frames, talking.wall, talking.drawn,
                talking.cpu);
    std::printf("fps %.1f fps\n", model.Fps());
    std::printf("cpu_percent %.2f %%\n", model.CpuPercent());
    std::printf("fps_talking %.1f fps\n", talking.Fps());
    std::printf("cpu_percent_talking %.2f %%\n", talking.CpuPercent());
    return true;
}

void Unavailable(const std::string& reason) {
    std::printf("window not measured: %s\n", reason.c_str());
    for (const char* name : {"fps", "cpu_percent", "fps_talking", "cpu_percent_talking"}) {
        std::printf("%s unavailable %s\n", name, std::strncmp(name, "fps", 3) == 0 ? "fps" : "%");
    }
}

// Runs this program again under xvfb-run; its output is passed through.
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
    const std::string command = "VELL_BENCH_CHALLENGE_NESTED=1 xvfb-run -a -s '-screen 0 1280x1024x24' '" +
                                std::string(self) + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        reason = "cannot start xvfb-run";
        return false;
    }
    std::vector<std::string> figures;
    char line[2048];
    while (std::fgets(line, sizeof line, pipe)) {
        const std::string text(line);
        const bool figure = text.rfind("fps", 0) == 0 || text.rfind("cpu_percent", 0) == 0;
        if (figure) {
            figures.push_back(text);
        } else if (text.rfind("[INFO]", 0) != 0) {
            std::printf("  [xvfb] %s", text.c_str());
        }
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
    if (!haveDisplay && !std::getenv("VELL_BENCH_CHALLENGE_NESTED")) {
        std::printf("no display: measuring the window under xvfb-run\n");
        std::fflush(stdout);
        if (!RunUnderXvfb(reason)) Unavailable(reason);
        return 0;
    }
    if (!Measure(reason)) Unavailable(reason);
    return 0;
}
