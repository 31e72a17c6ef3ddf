#pragma once

namespace Vell::Engine {

// A rectangle of whole output pixels.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;

    bool Empty() const { return w <= 0 || h <= 0; }
    long long Area() const { return Empty() ? 0 : (long long)w * h; }
    PixelRect Intersect(const PixelRect& other) const;
    // The smallest rectangle holding both (an empty one adds nothing).
    PixelRect Union(const PixelRect& other) const;
    bool Intersects(const PixelRect& other) const { return !Intersect(other).Empty(); }
    bool Contains(const PixelRect& other) const;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace Vell::Engine
