#pragma once
// Where frames go: a real window (Window) or a surface in memory
// (HeadlessTarget). Both draw with the same Renderer.
#include <filesystem>

#include "engine/render/CanvasMapping.h"
#include "engine/render/DrawList.h"
#include "engine/render/PixelImage.h"

namespace Vell::Engine {

class Renderer;

class RenderTarget {
public:
    virtual ~RenderTarget() = default;

    virtual Renderer& GetRenderer() = 0;
    // Draws the frame and shows it (a window) or keeps it (headless).
    virtual void Present(const DrawList& list) = 0;
    // The frame last presented, as pixels (empty before the first).
    virtual PixelImage Capture() = 0;
    // Maps the pointer positions of InputEvent (window pixels) to canvas units.
    virtual CanvasMapping PointerMapping() const = 0;

    // Writes the frame last presented to a PNG file, atomically. False on
    // failure (logged).
    bool Screenshot(const std::filesystem::path& path);
};

}  // namespace Vell::Engine
