#pragma once
// Small value types shared by the engine: 2-D vectors, colours, rectangles.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Vell::Engine {

struct Vector2 {
    float x = 0;
    float y = 0;
    friend bool operator==(const Vector2&, const Vector2&) = default;
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
};

// Linear RGBA in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;

    // "#RRGGBB" or "#RRGGBBAA" (the '#' is optional); nullopt when malformed.
    static std::optional<Color> FromHex(std::string_view hex);
    // "#RRGGBBAA".
    std::string ToHex() const;
    static Color White() { return {1, 1, 1, 1}; }
    static Color Black() { return {0, 0, 0, 1}; }
    static Color Clear() { return {0, 0, 0, 0}; }
};

struct Rect {
    float x = 0;  // left
    float y = 0;  // top
    float width = 0;
    float height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

}  // namespace Vell::Engine
