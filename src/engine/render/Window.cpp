#include "engine/render/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log/Log.h"
#include "engine/render/InputTranslation.h"

namespace Vell::Engine {

namespace {
constexpr const char* kNoDisplay = "No display available: run with --headless, or under xvfb-run";

// SDL falls back to its invisible drivers when nothing else starts; a window
// there would show nothing. They count only when asked for by name
// (SDL_VIDEODRIVER), as tests do.
bool HasRealDisplay() {
    if (SDL_GetNumVideoDisplays() < 1) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const std::string name = driver;
    if (name != "offscreen" && name != "dummy" && name != "evdev") return true;
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    return requested && SDL_strcasecmp(requested, driver) == 0;
}

// True when an OpenGL renderer runs on a CPU rasteriser (Mesa's llvmpipe
// under Xvfb or in a VM): SDL's own software renderer costs far less there.
bool IsSoftwareOpenGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || SDL_strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const auto* name = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
    if (!name) return false;
    const std::string renderer_name = name;
    return renderer_name.find("llvmpipe") != std::string::npos || renderer_name.find("softpipe") != std::string::npos ||
           renderer_name.find("Software Rasterizer") != std::string::npos;
}
}  // namespace

// A renderer without an SDL renderer draws nothing: GetRenderer is safe
// before Open and after Close.
Window::Window() : _renderer(std::make_unique<Renderer>(nullptr)) {}

Window::~Window() { Close(); }

bool Window::Open(const WindowOptions& options) {
    if (_window) return true;
    // Nothing to connect to: say so before SDL tries its drivers (some print
    // their own complaints to stderr).
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) {
        Log::Error(kNoDisplay);
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string(kNoDisplay) + " (" + SDL_GetError() + ")");
        return false;
    }
    _videoStarted = true;
    if (!HasRealDisplay()) {
        Log::Error(kNoDisplay);
        Close();
        return false;
    }
    Uint32 flags = SDL_WINDOW_SHOWN | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(1, options.width), std::max(1, options.height), flags);
    if (!_window) {
        Log::Error(std::string("Window: cannot open a window: ") + SDL_GetError());
        Close();
        return false;
    }
    // No vsync: the loop paces itself (FramePacer), display or not.
    if (!options.software) _sdlRenderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
    if (_sdlRenderer && IsSoftwareOpenGl(_sdlRenderer)) {
        SDL_DestroyRenderer(_sdlRenderer);
        _sdlRenderer = nullptr;
    }
    if (!_sdlRenderer) {
        // The software renderer writes the window's own framebuffer, not a
        // texture of another (GL) renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        _sdlRenderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!_sdlRenderer) {
        Log::Error(std::string("Window: cannot start a renderer: ") + SDL_GetError());
        Close();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(_sdlRenderer, &info);
    Log::Info(std::string("Window: ") + std::to_string(options.width) + " x " + std::to_string(options.height) +
              ", renderer " + (info.name ? info.name : "?"));
    SDL_SetWindowMinimumSize(_window, 150, 267);
    _renderer = std::make_unique<Renderer>(_sdlRenderer);
    // The software renderer draws into the window's own framebuffer, which
    // keeps the last frame: only what changed needs painting again.
    _keepsFrame = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Input-method compositions arrive whole (SDL_TEXTEDITING_EXT), not cut at 32 bytes.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_StartTextInput();
    _dirty = true;
    _hasShown = false;
    _framesDrawn = _framesSkipped = 0;
    return true;
}

void Window::Close() {
    if (_window) SDL_StopTextInput();
    _renderer = std::make_unique<Renderer>(nullptr);  // drops textures of the SDL renderer
    if (_sdlRenderer) SDL_DestroyRenderer(_sdlRenderer);
    _sdlRenderer = nullptr;
    if (_window) SDL_DestroyWindow(_window);
    _window = nullptr;
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    _videoStarted = false;
}

void Window::PollEvents(std::vector<InputEvent>& events) {
    if (!_window) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: {
                        InputEvent quit;
                        quit.type = InputEventType::Quit;
                        events.push_back(quit);
                        break;
                    }
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED: {
                        InputEvent pause;
                        pause.type = InputEventType::ApplicationPause;
                        events.push_back(pause);
                        break;
                    }
                    case SDL_WINDOWEVENT_FOCUS_GAINED: {
                        InputEvent resume;
                        resume.type = InputEventType::ApplicationResume;
                        events.push_back(resume);
                        break;
                    }
                    case SDL_WINDOWEVENT_RESTORED: {
                        InputEvent resume;
                        resume.type = InputEventType::ApplicationResume;
                        events.push_back(resume);
                        _dirty = true;
                        break;
                    }
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        _dirty = true;
                        break;
                    default: break;
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
                _dirty = true;
                break;
            case SDL_RENDER_DEVICE_RESET:
                // Textures are gone with the device.
                _renderer->DropCaches();
                _dirty = true;
                break;
            default:
                if (auto translated = TranslateEvent(event)) events.push_back(std::move(*translated));
                break;
        }
    }
}

void Window::Present(const DrawList& list) {
    if (!_sdlRenderer) return;
    const bool redrawAll = _dirty || _alwaysRedraw || !_hasShown;
    _lastChanged = 0;
    if (!redrawAll && _keepsFrame) {
        if (!_renderer->RenderChanges(list)) {
            ++_framesSkipped;
            return;
        }
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(_sdlRenderer, &w, &h);
        const double area = double(std::max(1, w)) * double(std::max(1, h));
        _lastChanged = std::min(1.0, double(_renderer->LastFrame().paintedPixels) / area);
        ShowPaintedAreas();
    } else if (!redrawAll && list == _renderer->LastDrawn()) {
        ++_framesSkipped;
        return;
    } else {
        _renderer->Render(list);
        SDL_RenderPresent(_sdlRenderer);
        _lastChanged = 1;
    }
    _hasShown = true;
    _dirty = false;
    ++_framesDrawn;
}

// The software renderer's present sends the whole framebuffer to the
// display; sending only the areas just painted costs far less.
void Window::ShowPaintedAreas() {
    const std::vector<PixelRect>& areas = _renderer->PaintedAreas();
    std::vector<SDL_Rect>& rects = _scratchRects;
    rects.clear();
    for (const PixelRect& area : areas) rects.push_back({area.x, area.y, area.w, area.h});
    SDL_RenderFlush(_sdlRenderer);
    if (rects.empty() || SDL_UpdateWindowSurfaceRects(_window, rects.data(), int(rects.size())) != 0)
        SDL_RenderPresent(_sdlRenderer);
}

PixelImage Window::Capture() {
    if (!_sdlRenderer || !_hasShown) return {};
    // The back buffer is undefined after a present: draw the frame again and
    // read it before it is shown.
    _renderer->Render(_renderer->LastDrawn());
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_sdlRenderer, &w, &h);
    PixelImage image;
    image.width = w;
    image.height = h;
    image.rgba.resize(size_t(w) * size_t(h) * 4);
    if (w <= 0 || h <= 0 || SDL_RenderReadPixels(_sdlRenderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) != 0) {
        Log::Error(std::string("Screenshot: cannot read the window's pixels: ") + SDL_GetError());
        return {};
    }
    SDL_RenderPresent(_sdlRenderer);
    return image;
}

bool Window::WaitForEvent(double seconds) {
    const int ms = int(std::lround(std::max(0.0, seconds) * 1000));
    // X11 and Wayland wait on their connection; SDL's other drivers would poll every millisecond.
    const char* driver = _window ? SDL_GetCurrentVideoDriver() : nullptr;
    const bool canWait = driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
    if (!canWait) {
        if (ms > 0) SDL_Delay(Uint32(ms));
        return false;
    }
    return ms > 0 && SDL_WaitEventTimeout(nullptr, ms) == 1;
}

int Window::Width() const {
    int w = 0, h = 0;
    if (_window) SDL_GetWindowSize(_window, &w, &h);
    return w;
}

int Window::Height() const {
    int w = 0, h = 0;
    if (_window) SDL_GetWindowSize(_window, &w, &h);
    return h;
}

CanvasMapping Window::PointerMapping() const {
    return CanvasMapping::Fit(float(Width()), float(Height()), _renderer->CanvasSize());
}

}  // namespace Vell::Engine
