#include "engine/ui/TextLine.h"

#include <algorithm>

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
        if (i > 0) x += font.Kerning(text[i - 1], text[i], size);
        pens.push_back(x);
        x += font.Advance(text[i], size);
    }
    pens.push_back(x);
    return pens;
}

}  // namespace

float TextLine::MeasureWidth(const std::u32string& text, float fontSize) { return PenPositions(text, fontSize).back(); }

Vector2 TextLine::PreferredSize(float) const {
    std::u32string text = Text::Decode(_text, Text::Malformed::Skip);
    return {MeasureWidth(text, _fontSize), Font::Default().LineHeight(_fontSize)};
}

void TextLine::Populate(DrawList& list, const Rect& rect, float alpha) {
    Color color = Tinted(_color, alpha);
    if (color.a <= 0) return;
    float size = _fontSize * Placement().scale.y;
    if (size <= 0) return;
    Font& font = Font::Default();
    std::u32string text = Text::Decode(_text, Text::Malformed::Skip);
    std::vector<float> pens = PenPositions(text, size);
    float width = pens.back();
    float lineHeight = font.LineHeight(size);
    Vector2 align = AnchorFraction(_alignment);
    float left = rect.x + (rect.width - width) * align.x;
    float top = rect.y + (rect.height - lineHeight) * align.y;
    bool overflow = width > rect.width;
    int caret = std::min<int>(_caret, static_cast<int>(text.size()));
    if (overflow) {
        left = rect.x;
        if (caret >= 0) left -= std::max(0.0f, pens[caret] - rect.width + 2);
        list.Add(PushClip{rect});
    }
    float baseline = top + font.Ascent(size);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U' ') continue;
        list.Add(DrawGlyph{text[i], size, FontStyle::Regular, {left + pens[i], baseline}, color});
    }
    if (caret >= 0) {
        float caretWidth = std::max(1.0f, size * 0.06f);
        list.Add(DrawQuad{Rect{left + pens[caret], top, caretWidth, lineHeight}, color});
    }
    if (overflow) list.Add(PopClip{});
}

}  // namespace Vell::Engine
