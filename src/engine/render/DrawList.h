#pragma once
// What the UI draws in one frame, in canvas units (the 750 x 1334 reference
// canvas), back to front. The renderer maps canvas units to pixels (scale and
// letterbox offset) and rasterises glyphs at the scaled pixel size.
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Types.h"

namespace Vell::Engine {

enum class FontStyle { Regular, Italic };

// A filled rectangle, optionally with rounded corners, rotated about pivot
// (0..1 within the rectangle) by rotation degrees counter-clockwise.
struct DrawQuad {
    Rect rect;
    Color color;
    float cornerRadius = 0;
    float rotation = 0;
    Vector2 pivot{0.5f, 0.5f};
    friend bool operator==(const DrawQuad&, const DrawQuad&) = default;
};

// A picture from the built-in resources ("Images/Office"), stretched to rect.
struct DrawImage {
    std::string resource;
    Rect rect;
    Color tint;
    float rotation = 0;
    Vector2 pivot{0.5f, 0.5f};
    friend bool operator==(const DrawImage&, const DrawImage&) = default;
};

// One glyph with its pen position on the baseline.
struct DrawGlyph {
    char32_t codepoint = 0;
    float pixelSize = 32;
    FontStyle style = FontStyle::Regular;
    Vector2 baseline;
    Color color;
    friend bool operator==(const DrawGlyph&, const DrawGlyph&) = default;
};

struct DrawLine {
    Vector2 from;
    Vector2 to;
    float thickness = 2;
    Color color;
    friend bool operator==(const DrawLine&, const DrawLine&) = default;
};

// Restricts the following commands to a rectangle until the matching pop.
struct PushClip {
    Rect rect;
    friend bool operator==(const PushClip&, const PushClip&) = default;
};
struct PopClip {
    friend bool operator==(const PopClip&, const PopClip&) = default;
};

using DrawCommand = std::variant<DrawQuad, DrawImage, DrawGlyph, DrawLine, PushClip, PopClip>;

class DrawList {
public:
    template <class T>
    void Add(T command) {
        _commands.emplace_back(std::move(command));
    }
    const std::vector<DrawCommand>& Commands() const { return _commands; }
    void Clear() { _commands.clear(); }
    size_t Size() const { return _commands.size(); }
    // Same commands in the same order (the window skips redrawing an unchanged frame).
    friend bool operator==(const DrawList&, const DrawList&) = default;

private:
    std::vector<DrawCommand> _commands;
};

}  // namespace Vell::Engine
