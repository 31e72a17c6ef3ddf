/*
 * Writes the frame returned by the subclass's Capture to a PNG file, leaving the logging of write
 * errors to SavePng.
 */
#include "engine/render/RenderTarget.h"

#include "engine/log/Log.h"

namespace Vell::Engine {

bool RenderTarget::Screenshot(const std::filesystem::path& path) {
    PixelImage frame = Capture();
    if (frame.Empty()) {
        Log::Error("Screenshot: no frame has been drawn yet; " + path.string() + " not written");
        return false;
    }
    if (!frame.SavePng(path)) return false;
    Log::Info("Screenshot written to " + path.string());
    return true;
}

}  // namespace Vell::Engine
