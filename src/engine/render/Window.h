#pragma once
// The learner's window: an SDL2 window (portrait, resizable) with its
// renderer, and the platform's event pump. Pointer events are in window
// pixels; PointerMapping maps them to canvas units.
//
// Where no display is available, Open logs one line saying how to run
// instead ("No display available: run with --headless, or under xvfb-run")
// and returns false.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/core/InputEvent.h"

struct SDL_Rect;
struct SDL_Window;
struct SDL_Renderer;

namespace Vell::Engine {

struct WindowOptions {
    std::string title = "Vell";
    int width = 450;
    int height = 800;
    bool resizable = true;
    // Use SDL's software renderer even when an accelerated one exists.
    bool software = false;
};

class Window : public RenderTarget {
public:
    Window();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool Open(const WindowOptions& options = {});
    bool IsOpen() const { return _window != nullptr; }
    void Close();

    // Pumps SDL's queue; appends the input events (Quit when the window is
    // closed). Resizes and exposures are handled here.
    void PollEvents(std::vector<InputEvent>& events);

    // Renders and shows the frame. An unchanged frame is not drawn again
    // unless the window was resized, exposed or its renderer reset, so an
    // idle window costs next to nothing; with the software renderer only
    // the parts that changed are painted again.
    void Present(const DrawList& list) override;
    // Draws every frame, changed or not (for measuring the cost of a redraw).
    void SetAlwaysRedraw(bool value) { _alwaysRedraw = value; }
    PixelImage Capture() override;
    Renderer& GetRenderer() override { return *_renderer; }
    CanvasMapping PointerMapping() const override;

    // Sleeps up to this many seconds, or until an event arrives (true).
    // Drivers that cannot wait on their events only sleep.
    bool WaitForEvent(double seconds);

    // Window size in pixels (pointer coordinates).
    int Width() const;
    int Height() const;
    // Frames actually drawn and frames skipped as unchanged since Open.
    long FramesDrawn() const { return _framesDrawn; }
    long FramesSkipped() const { return _framesSkipped; }
    // The part of the window's pixels the last Present changed: 0 when it
    // was left as it was, 1 when drawn whole (a renderer that does not keep
    // its frame draws every changed frame whole).
    double LastChangedFraction() const { return _lastChanged; }

private:
    void ShowPaintedAreas();

    SDL_Window* _window = nullptr;
    SDL_Renderer* _sdlRenderer = nullptr;
    std::unique_ptr<Renderer> _renderer;
    bool _videoStarted = false;
    bool _hasShown = false;
    bool _dirty = true;
    bool _alwaysRedraw = false;
    bool _keepsFrame = false;  // the output still holds the frame last drawn
    std::vector<SDL_Rect> _scratchRects;
    long _framesDrawn = 0;
    long _framesSkipped = 0;
    double _lastChanged = 0;
};

}  // namespace Vell::Engine
