/*
 * Draws frames into a memory surface through SDL's software renderer and hands the pixels out on
 * request. The constructor builds surface, SDL renderer and Renderer in that order, and the
 * destructor undoes them in reverse. When setup fails _sdlRenderer stays null, which Present
 * checks, while the Renderer made over nullptr remains for callers that need one.
 */
#include "engine/render/HeadlessTarget.h"

#include <SDL2/SDL.h>

#include "engine/log/Log.h"

namespace Vell::Engine {

HeadlessTarget::HeadlessTarget(int width, int height)
    : _width(width), _height(height), _renderer(std::make_unique<Renderer>(nullptr)) {
    if (width <= 0 || height <= 0) {
        Log::Error("Headless renderer: invalid size " + std::to_string(width) + " x " + std::to_string(height));
        return;
    }
    _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (_surface) _sdlRenderer = SDL_CreateSoftwareRenderer(_surface);
    // Also catches a failed surface, since no renderer is attempted then.
    if (!_sdlRenderer) {
        Log::Error(std::string("Headless renderer: cannot start the software renderer: ") + SDL_GetError());
        if (_surface) SDL_FreeSurface(_surface);
        // Clearing the pointer keeps the destructor from freeing the surface again and makes
        // Capture return an empty image.
        _surface = nullptr;
        return;
    }
    _renderer = std::make_unique<Renderer>(_sdlRenderer);
    _renderer->SetPixelTarget(_surface);
}

HeadlessTarget::~HeadlessTarget() {
    _renderer.reset();  // its textures belong to the SDL renderer
    if (_sdlRenderer) SDL_DestroyRenderer(_sdlRenderer);
    if (_surface) SDL_FreeSurface(_surface);
}

void HeadlessTarget::Present(const DrawList& list) {
    if (!_sdlRenderer) return;
    // The surface keeps the frame: only what changed is painted again.
    // Draw calls are batched; flushing puts them into the surface.
    if (_alwaysRedraw) {
        _renderer->Render(list);
        SDL_RenderFlush(_sdlRenderer);
    } else if (_renderer->RenderChanges(list)) {
        SDL_RenderFlush(_sdlRenderer);
    }
    // Until this is set, Capture returns an empty image, not the untouched surface.
    _drawn = true;
}

PixelImage HeadlessTarget::Capture() {
    if (!_surface || !_drawn) return {};
    return PixelImage::FromSurface(_surface);
}

CanvasMapping HeadlessTarget::PointerMapping() const {
    return CanvasMapping::Fit(float(_width), float(_height), _renderer->CanvasSize());
}

}  // namespace Vell::Engine
