#pragma once
// Canvas units <-> output pixels. The 750 x 1334 reference canvas is scaled
// uniformly to fit the output and centred; the bars left over (letterbox or
// pillarbox) stay outside the canvas.
#include "engine/core/Types.h"

namespace Vell::Engine {

// The reference canvas, portrait.
inline constexpr Vector2 CanvasReferenceSize{750, 1334};

struct CanvasMapping {
    float scale = 1;   // pixels per canvas unit
    Vector2 offset;    // pixel position of the canvas's top-left corner (whole pixels)
    Vector2 canvasSize = CanvasReferenceSize;

    // The largest uniform scale at which canvasSize fits into an output of
    // width x height pixels, centred. A degenerate output gives scale 0.
    static CanvasMapping Fit(float width, float height, Vector2 canvasSize = CanvasReferenceSize);

    Vector2 ToPixels(Vector2 canvasPoint) const { return {canvasPoint.x * scale + offset.x, canvasPoint.y * scale + offset.y}; }
    Rect ToPixels(const Rect& canvasRect) const;
    // Pointer pixels back to canvas units (points in the bars fall outside 0..canvasSize).
    Vector2 ToCanvas(Vector2 pixel) const;
    // The canvas area in pixels.
    Rect CanvasPixels() const { return ToPixels(Rect{0, 0, canvasSize.x, canvasSize.y}); }
    friend bool operator==(const CanvasMapping&, const CanvasMapping&) = default;
};

}  // namespace Vell::Engine
