/*
 * Fits the canvas into an output and converts between the two: Fit chooses scale and offset,
 * ToPixels applies them and ToCanvas undoes them.
 */
#include "engine/render/CanvasMapping.h"

#include <algorithm>
#include <cmath>

namespace Vell::Engine {

CanvasMapping CanvasMapping::Fit(float width, float height, Vector2 canvasSize) {
    CanvasMapping m;
    m.canvasSize = canvasSize;
    // Written as negations so that NaN is caught too.
    if (!(width > 0) || !(height > 0) || !(canvasSize.x > 0) || !(canvasSize.y > 0)) {
        m.scale = 0;
        return m;
    }
    // For 1500 x 3000, min(2, 2.249) gives 2 and the offset is (0, 166).
    m.scale = std::min(width / canvasSize.x, height / canvasSize.y);
    // Whole-pixel offsets keep glyphs on the pixel grid.
    m.offset = {std::floor((width - canvasSize.x * m.scale) / 2), std::floor((height - canvasSize.y * m.scale) / 2)};
    return m;
}

Rect CanvasMapping::ToPixels(const Rect& r) const {
    return {r.x * scale + offset.x, r.y * scale + offset.y, r.width * scale, r.height * scale};
}

Vector2 CanvasMapping::ToCanvas(Vector2 pixel) const {
    if (scale <= 0) return {};
    return {(pixel.x - offset.x) / scale, (pixel.y - offset.y) / scale};
}

}  // namespace Vell::Engine
