#pragma once
// One line of text as glyph commands, pen moving by advance and kerning.
// For simple labels (overlays, tests, benchmarks); rich text lays out its own.
#include <string_view>

#include "engine/render/DrawList.h"

namespace Vell::Engine {

class Font;

// Adds the glyphs of text starting at the pen position baseline (canvas
// units); returns the pen's advance. Spaces advance without a command.
float AddTextRun(DrawList& list, Font& font, std::u32string_view text, Vector2 baseline, float pixelSize,
                 Color color, FontStyle style = FontStyle::Regular);

}  // namespace Vell::Engine
