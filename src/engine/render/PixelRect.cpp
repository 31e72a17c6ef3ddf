/*
 * Intersects, joins and compares pixel rectangles whose right and bottom edges, x + w and y + h,
 * lie just outside them.
 */
#include "engine/render/PixelRect.h"

#include <algorithm>

namespace Vell::Engine {

PixelRect PixelRect::Intersect(const PixelRect& o) const {
    const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    // Rectangles that do not meet give size 0, not a negative one: spans 0 to 10 and 15 to 20 give
    // w = max(0, 10 - 15).
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

PixelRect PixelRect::Union(const PixelRect& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    const int x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool PixelRect::Contains(const PixelRect& o) const {
    if (o.Empty()) return true;
    return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h;
}

}  // namespace Vell::Engine
