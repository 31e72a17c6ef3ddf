#pragma once
// Frames drawn by SDL's software renderer into a surface in memory: no
// display, no window, nothing else different. Used by --headless and tests.
#include <memory>

#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace Vell::Engine {

class HeadlessTarget : public RenderTarget {
public:
    // An output of width x height pixels (the reference canvas by default).
    explicit HeadlessTarget(int width = int(CanvasReferenceSize.x), int height = int(CanvasReferenceSize.y));
    ~HeadlessTarget() override;
    HeadlessTarget(const HeadlessTarget&) = delete;
    HeadlessTarget& operator=(const HeadlessTarget&) = delete;

    // False when SDL could not make the surface or renderer (logged); drawing
    // then does nothing and Capture is empty.
    bool IsValid() const { return _sdlRenderer != nullptr; }
    int Width() const { return _width; }
    int Height() const { return _height; }

    Renderer& GetRenderer() override { return *_renderer; }
    // Paints what changed since the frame last presented.
    void Present(const DrawList& list) override;
    // Paints every frame whole (for measuring the cost of a full frame).
    void SetAlwaysRedraw(bool value) { _alwaysRedraw = value; }
    PixelImage Capture() override;
    CanvasMapping PointerMapping() const override;

private:
    int _width;
    int _height;
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _sdlRenderer = nullptr;
    std::unique_ptr<Renderer> _renderer;
    bool _drawn = false;
    bool _alwaysRedraw = false;
};

}  // namespace Vell::Engine
