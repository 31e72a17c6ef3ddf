#pragma once
// Which pixels change between two frames of draw commands. Each visible
// drawing command of a frame is a PaintItem: the command, the clip it is
// drawn under and the pixels it can touch. Items equal in both frames are
// left alone; the pixels of the others are the damage. A pixel outside the
// damage is covered by the same items, in the same order, in both frames,
// so it keeps its colour. When the shared items change their order the
// whole output is damaged.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/PixelRect.h"

namespace Vell::Engine {

struct PaintItem {
    size_t command = 0;  // index in the frame's DrawList
    PixelRect clip;      // the clip the command is drawn under
    PixelRect bounds;    // every pixel the command can touch, within clip
    uint64_t key = 0;    // CommandKey of the command and clip
    // Its pixels depend on the clip (a picture stretched while drawn samples
    // its source by the clipped rectangle): redrawn whole or not at all. A
    // picture that turns from stretched to copied changes its pixels, so
    // items differing here are different items.
    bool clipSensitive = false;
};

// A hash of the command and its clip; equal items have equal keys.
uint64_t CommandKey(const DrawCommand& command, const PixelRect& clip);

struct Damage {
    bool whole = false;
    std::vector<PixelRect> rects;  // when not whole; may overlap
    long long Area() const;
};

// The damage between a frame (before, its items) and the next (after, its
// items), within an output of the given size. Small rectangles close
// together are merged; a damage covering most of the output is whole.
Damage FindDamage(const DrawList& before, const std::vector<PaintItem>& beforeItems, const DrawList& after,
                  const std::vector<PaintItem>& afterItems, const PixelRect& output);

// Merges rectangles that overlap or lie close enough that one rectangle
// round both costs little more to paint than the two.
void MergeRects(std::vector<PixelRect>& rects);

}  // namespace Vell::Engine
