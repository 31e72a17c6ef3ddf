#pragma once
// Text metrics from the app's font (Noto Sans CJK JP).
#include "engine/ui/text/TextMetrics.h"

namespace Vell::Engine {

class Font;

class FontTextMetrics : public ITextMetrics {
public:
    explicit FontTextMetrics(Font& font) : _font(font) {}
    // Metrics of Font::Default().
    static const FontTextMetrics& Default();

    float Advance(char32_t codepoint, float size) const override;
    float Kerning(char32_t left, char32_t right, float size) const override;
    float Ascent(float size) const override;
    float Descent(float size) const override;
    float LineHeight(float size) const override;

private:
    Font& _font;
};

}  // namespace Vell::Engine
