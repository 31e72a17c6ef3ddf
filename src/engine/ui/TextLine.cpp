/*
 * Lays out one line of text as a list of pen positions and draws the glyphs, selection band,
 * composition underline and caret from that same list, so they line up. Populate keeps the
 * rectangle and font size it drew with, and CaretIndexAt rebuilds the geometry from them, so a
 * pointer is matched against what was last drawn. Indices count decoded characters, not bytes of
 * the UTF-8 string.
 */
#include "engine/ui/TextLine.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectLayout.h"

#include "engine/render/Font.h"
#include "engine/text/Utf8.h"

namespace Vell::Engine {

namespace {

// Pen positions before each character and after the last.
std::vector<float> PenPositions(const std::u32string& text, float size) {
    Font& font = Font::Default();
    std::vector<float> pens;
    pens.reserve(text.size() + 1);
    float x = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Kerning goes in before the pen is stored, so a position already holds the adjustment to
        // the character on its left.
        if (i > 0) x += font.Kerning(text[i - 1], text[i], size);
        pens.push_back(x);
        x += font.Advance(text[i], size);
    }
    // The closing pen makes the list one longer than the text and so never empty: back() is the
    // width, and text.size() is a valid caret index.
    pens.push_back(x);
    return pens;
}

}  // namespace

float TextLine::MeasureWidth(const std::u32string& text, float fontSize) { return PenPositions(text, fontSize).back(); }

Vector2 TextLine::PreferredSize(float) const {
    std::u32string text = Text::Decode(_text, Text::Malformed::Skip);
    return {MeasureWidth(text, _fontSize), Font::Default().LineHeight(_fontSize)};
}

TextLine::Geometry TextLine::Arrange(const Rect& rect, float size) const {
    Geometry g;
    g.size = size;
    Font& font = Font::Default();
    std::u32string text = Text::Decode(_text, Text::Malformed::Skip);
    g.pens = PenPositions(text, size);
    float width = g.pens.back();
    g.lineHeight = font.LineHeight(size);
    Vector2 align = AnchorFraction(_alignment);
    g.left = rect.x + (rect.width - width) * align.x;
    g.top = rect.y + (rect.height - g.lineHeight) * align.y;
    g.overflow = width > rect.width;
    // A caret beyond the text is capped to its end; a negative one stays negative and means no
    // caret.
    int caret = std::min<int>(_caret, static_cast<int>(text.size()));
    if (g.overflow) {
        g.left = rect.x;
        // In a rectangle 100 wide with the caret's pen at 130, the text moves left by 32 and the
        // caret lands at 98, leaving 2 units for its bar.
        if (caret >= 0) g.left -= std::max(0.0f, g.pens[caret] - rect.width + 2);
    }
    return g;
}

int TextLine::CaretIndexAt(Vector2 point) const {
    Rect rect = _drawnRect;
    float size = _drawnSize;
    if (!_drawn) {
        RectPlacement placement = ResolvePlacement(Owner());
        rect = placement.DrawRect();
        size = _fontSize * placement.Scale().y;
    }
    if (!(size > 0)) return -1;
    Geometry g = Arrange(rect, size);
    float x = point.x - g.left;
    int best = 0;
    for (size_t i = 1; i < g.pens.size(); ++i) {
        // The strict comparison keeps the earlier index when the point is midway between two pens.
        if (std::abs(g.pens[i] - x) < std::abs(g.pens[best] - x)) best = static_cast<int>(i);
    }
    return best;
}

void TextLine::Populate(DrawList& list, const Rect& rect, float alpha) {
    Color color = Tinted(_color, alpha);
    if (color.a <= 0) return;
    float size = _fontSize * Placement().scale.y;
    if (size <= 0) return;
    _drawn = true;
    _drawnRect = rect;
    _drawnSize = size;
    Font& font = Font::Default();
    std::u32string text = Text::Decode(_text, Text::Malformed::Skip);
    Geometry g = Arrange(rect, size);
    int count = static_cast<int>(text.size());
    auto clampIndex = [count](int i) { return std::clamp(i, 0, count); };
    // Tied to the PopClip at the end by the same flag; a return between the two would leave the
    // clip in force.
    if (g.overflow) list.Add(PushClip{rect});
    int selStart = clampIndex(_selection.first), selEnd = clampIndex(_selection.second);
    if (selEnd > selStart) {
        Color band{0.36f, 0.58f, 0.95f, 0.35f * color.a};
        list.Add(DrawQuad{Rect{g.left + g.pens[selStart], g.top, g.pens[selEnd] - g.pens[selStart], g.lineHeight}, band});
    }
    float baseline = g.top + font.Ascent(size);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U' ') continue;
        list.Add(DrawGlyph{text[i], size, FontStyle::Regular, {g.left + g.pens[i], baseline}, color});
    }
    int compStart = clampIndex(_composition.first), compEnd = clampIndex(_composition.second);
    if (compEnd > compStart) {
        float y = baseline + size * 0.12f;
        list.Add(DrawLine{{g.left + g.pens[compStart], y}, {g.left + g.pens[compEnd], y}, std::max(1.0f, size * 0.06f),
                          color});
    }
    int caret = std::min(_caret, count);
    if (caret >= 0) {
        float caretWidth = std::max(1.0f, size * 0.06f);
        list.Add(DrawQuad{Rect{g.left + g.pens[caret], g.top, caretWidth, g.lineHeight}, color});
    }
    if (g.overflow) list.Add(PopClip{});
}

}  // namespace Vell::Engine
