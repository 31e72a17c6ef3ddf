#pragma once
// Draws 32-bit pictures straight into a software renderer's target surface.
// SDL's own blits of tinted or faded pictures take a generic per-pixel path
// (several times slower than this); the pictures that change every frame
// (pulsing rings, a pressed button) are drawn here instead.
//   dstRGB = srcRGB * tint * srcA' + dstRGB * (1 - srcA'),  srcA' = srcA * tintA
//   dstA   = srcA' + dstA * (1 - srcA')
// with every channel in 0..255 and each product rounded to the nearest level.
#include <cstdint>

#include "engine/render/PixelRect.h"

struct SDL_Surface;

namespace Vell::Engine {

struct PixelTint {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Whether BlendPixels can draw onto (or from) the surface: 32-bit ARGB8888
// or XRGB8888 (which SDL calls RGB888).
bool CanBlendWith(const SDL_Surface* surface);

// Draws the source's `from` rectangle with its top-left at (x, y) of the
// target, tinted, within `clip` (target pixels) and the target's bounds.
// An opaque source at full alpha is copied (its pixels replace the target's).
// Both surfaces must pass CanBlendWith.
void BlendPixels(const SDL_Surface& source, PixelRect from, SDL_Surface& target, int x, int y, PixelTint tint,
                 PixelRect clip, bool opaque);

// Sets every pixel of rect (within the target's bounds) to the colour.
void FillPixels(SDL_Surface& target, PixelRect rect, PixelTint color);

}  // namespace Vell::Engine
