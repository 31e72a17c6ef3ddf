/*
 * Looks for an IClipboard on each call, so one registered later takes over.
 */
#include "engine/core/Clipboard.h"

#include "engine/core/World.h"

namespace Vell::Engine {

IClipboard& ClipboardOf(World& world) {
    if (IClipboard* clipboard = world.Services().TryGet<IClipboard>()) return *clipboard;
    return world.Services().GetOrEmplace<MemoryClipboard>();
}

}  // namespace Vell::Engine
