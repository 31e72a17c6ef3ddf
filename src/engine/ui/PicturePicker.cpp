/*
 * Gets the caller a picture path from a scripted choice or from a zenity child process, and scales
 * pictures that exceed the size limit. Open settles which source answers, and its answers,
 * failures included, pass through Post, which queues a message on the world's queue. That message
 * clears the open state, fits the picture and calls the callback. For zenity, a worker thread
 * reads the child's output and reaps it, while Desktop owns both and ends them when destroyed. The
 * _alive token, held weakly by queued messages, tells them whether the picker still exists.
 */
#include "engine/ui/PicturePicker.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/core/World.h"
#include "engine/log/Log.h"

extern char** environ;

namespace Vell::Engine {

namespace {

// Tries the PATH folders in order, so the first executable match wins: with "/usr/bin:/bin" it
// tests /usr/bin/zenity, then /bin/zenity. An unset PATH gives nullopt.
std::optional<std::filesystem::path> FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string::npos) break;
        rest = rest.substr(colon + 1);
    }
    return std::nullopt;
}

}  // namespace

// zenity on a thread of its own; its answer goes to the world's message queue.
// The worker touches nothing of the picker: it reads the chooser's output,
// waits for its exit and posts. The child is reaped under `mutex` so that
// the destructor never signals a process id that is no longer the chooser's.
struct PicturePicker::Desktop {
    pid_t Child = -1;
    std::mutex Mutex;
    bool Reaped = false;  // guarded by Mutex
    std::thread Worker;

    // Worker thread: the chooser's exit status, once it has ended.
    int Reap() {
        siginfo_t info{};
        // WNOWAIT leaves the ended child unreaped, so its process id stays reserved until waitpid
        // below. This long wait runs without the lock, which lets the destructor signal the child
        // meanwhile.
        while (::waitid(P_PID, static_cast<id_t>(Child), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {}
        std::lock_guard lock(Mutex);
        int status = 0;
        ::waitpid(Child, &status, 0);
        Reaped = true;
        return status;
    }
    // SIGTERM makes the chooser exit, which closes its end of the pipe and lets the worker finish.
    // The join comes after the lock is released, because Reap needs the mutex and would deadlock
    // otherwise.
    ~Desktop() {
        {
            std::lock_guard lock(Mutex);
            // Child starts at -1, and kill with -1 would signal every process the user may signal.
            if (!Reaped && Child > 0) ::kill(Child, SIGTERM);
        }
        if (Worker.joinable()) Worker.join();
    }
};

PicturePicker::PicturePicker(World& world) : _world(world), _scratch(std::filesystem::temp_directory_path()) {}

// The chooser's worker is joined before the other members go.
PicturePicker::~PicturePicker() { _running.reset(); }

PicturePicker& PicturePicker::Of(World& world) {
    if (auto* picker = world.Services().TryGet<PicturePicker>()) return *picker;
    return world.Services().Emplace<PicturePicker>(world);
}

// For answers known at once; queued as well, so the callback does not run inside Open.
void PicturePicker::Answer(Result onPicked, std::optional<std::string> path, int maxSize) {
    Post(_world.Messages(), this, _alive, std::move(onPicked), std::move(path), maxSize);
}

// Any thread: reads nothing of the picker until the message runs on the main thread.
void PicturePicker::Post(MessageQueue& messages, PicturePicker* picker, std::weak_ptr<char> alive, Result onPicked,
                         std::optional<std::string> path, int maxSize) {
    messages.Post([picker, alive = std::move(alive), onPicked = std::move(onPicked), path = std::move(path), maxSize] {
        // Comes first, since picker may dangle once the token has expired.
        if (alive.expired()) return;
        // Cleared before onPicked, so that the callback may itself call Open.
        picker->_open = false;
        picker->_running.reset();
        // A copy, as path is const in this lambda and the warning below still needs it.
        std::optional<std::string> result = path;
        if (result && maxSize > 0) {
            result = FitWithin(*result, maxSize, picker->_scratch);
            if (!result) Log::Warning("PicturePicker: cannot read the picture " + *path);
        }
        onPicked(result);
    });
}

bool PicturePicker::Open(const PictureRequest& request, Result onPicked) {
    if (_open) return false;
    _open = true;
    if (_scripted) {
        std::optional<std::string> path = std::move(_scripted);
        // A moved-from optional still holds a value, so without the reset the next Open would
        // count as scripted too.
        _scripted.reset();
        Answer(std::move(onPicked), std::move(path), request.MaxSize);
        return true;
    }
    // Headless gives none; a program set by SetChooserProgram is taken as it is; otherwise PATH is
    // searched.
    const auto zenity = !_desktop ? std::nullopt : _chooserProgram ? _chooserProgram : FindProgram("zenity");
    if (!zenity) {
        Log::Warning(_desktop ? "PicturePicker: no file chooser (zenity) is installed"
                              : "PicturePicker: no file chooser in a headless run");
        Answer(std::move(onPicked), std::nullopt, 0);
        return true;
    }
    // Fixed arguments only: nothing from outside reaches the command line.
    std::vector<std::string> args = {zenity->string(), "--file-selection", "--title=" + request.Title,
                                     "--file-filter=PNG images | *.png *.PNG"};
    // These pointers refer into args, which must stay unchanged until the spawn. The list ends
    // with a null pointer.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        Answer(std::move(onPicked), std::nullopt, 0);
        return true;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    auto desktop = std::make_unique<Desktop>();
    const int spawned = posix_spawn(&desktop->Child, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent also closes its write end here; while that copy stayed open, the worker's read
    // would never see the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        Answer(std::move(onPicked), std::nullopt, 0);
        return true;
    }
    const int maxSize = request.MaxSize;
    // Stays valid after the move into _running, since only the unique_ptr moves, and Desktop joins
    // the worker before it goes.
    Desktop* running = desktop.get();
    desktop->Worker = std::thread([running, &messages = _world.Messages(), picker = this, alive = std::weak_ptr<char>(_alive),
                                   fd = pipeFds[0], onPicked = std::move(onPicked), maxSize]() mutable {
        std::string out;
        char buffer[512];
        // Drained before Reap, so a child blocked on a full pipe cannot keep the worker waiting.
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        const int status = running->Reap();
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        std::optional<std::string> path;
        // A choice needs a normal exit with status 0 and some output; a chooser ended by a signal
        // counts as no choice.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !out.empty()) path = out;
        Post(messages, picker, std::move(alive), std::move(onPicked), std::move(path), maxSize);
    });
    _running = std::move(desktop);
    return true;
}

void PicturePicker::WaitForChooser() {
    // Leaves _running and _open as they are; the queued message clears them. A second call finds
    // nothing to join.
    if (_running && _running->Worker.joinable()) _running->Worker.join();
}

std::optional<std::string> PicturePicker::CaptureScreen() {
    if (!_capture) return std::nullopt;
    // The counter keeps captures of one process apart: process 4242 writes vell-screen-4242-0.png,
    // then vell-screen-4242-1.png.
    const auto path = _scratch / ("vell-screen-" + std::to_string(::getpid()) + "-" + std::to_string(_pictureCount++) + ".png");
    if (!_capture(path)) return std::nullopt;
    return path.string();
}

std::optional<std::string> PicturePicker::FitWithin(const std::string& path, int maxSize,
                                                    const std::filesystem::path& scratch) {
    SDL_Surface* source = IMG_Load(path.c_str());
    if (!source) return std::nullopt;
    if (source->w <= maxSize && source->h <= maxSize) {
        SDL_FreeSurface(source);
        return path;
    }
    // The longer side sets the scale: 4000x3000 with maxSize 1000 gives 0.25, so 1000x750. Adding
    // 0.5 rounds to nearest, and the minimum of 1 keeps a very thin picture from losing a side.
    const double scale = static_cast<double>(maxSize) / std::max(source->w, source->h);
    const int w = std::max(1, static_cast<int>(source->w * scale + 0.5));
    const int h = std::max(1, static_cast<int>(source->h * scale + 0.5));
    // The stretch needs both surfaces in the same 32-bit format, and a PNG may load as palette or
    // 24-bit.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(source);
    SDL_Surface* scaled = converted ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32) : nullptr;
    std::optional<std::string> out;
    if (scaled && SDL_SoftStretchLinear(converted, nullptr, scaled, nullptr) == 0) {
        const auto target = scratch / ("vell-picture-" + std::to_string(::getpid()) + "-" +
                                       std::filesystem::path(path).stem().string() + ".png");
        if (IMG_SavePNG(scaled, target.c_str()) == 0) out = target.string();
    }
    SDL_FreeSurface(scaled);
    SDL_FreeSurface(converted);
    return out;
}

}  // namespace Vell::Engine
