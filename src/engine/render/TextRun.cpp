/*
 * Walks the text once, adding a glyph command for each non-space character at the running pen
 * offset.
 */
#include "engine/render/TextRun.h"

#include "engine/render/Font.h"

namespace Vell::Engine {

float AddTextRun(DrawList& list, Font& font, std::u32string_view text, Vector2 baseline, float pixelSize, Color color,
                 FontStyle style) {
    float x = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Kerning comes before placement, so it shifts this glyph and those after it.
        if (i > 0) x += font.Kerning(text[i - 1], text[i], pixelSize);
        if (text[i] != U' ') list.Add(DrawGlyph{text[i], pixelSize, style, {baseline.x + x, baseline.y}, color});
        x += font.Advance(text[i], pixelSize);
    }
    return x;
}

}  // namespace Vell::Engine
