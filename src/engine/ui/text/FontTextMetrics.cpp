/*
 * Answers text measuring calls by forwarding them to a Font held by reference, so that font must
 * outlive the metrics object.
 */
#include "engine/ui/text/FontTextMetrics.h"

#include "engine/render/Font.h"

namespace Vell::Engine {

const FontTextMetrics& FontTextMetrics::Default() {
    // Built on the first call and shared by later ones, which all receive the same object.
    static const FontTextMetrics metrics(Font::Default());
    return metrics;
}

float FontTextMetrics::Advance(char32_t codepoint, float size) const { return _font.Advance(codepoint, size); }
float FontTextMetrics::Kerning(char32_t left, char32_t right, float size) const {
    return _font.Kerning(left, right, size);
}
float FontTextMetrics::Ascent(float size) const { return _font.Ascent(size); }
float FontTextMetrics::Descent(float size) const { return _font.Descent(size); }
float FontTextMetrics::LineHeight(float size) const { return _font.LineHeight(size); }

}  // namespace Vell::Engine
