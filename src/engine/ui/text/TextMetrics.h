#pragma once
// What text layout needs to know about a font, in canvas units at a given
// font size. The app's font implements it (FontTextMetrics); tests use a
// fixed-width double so that layouts are exact.
namespace Vell::Engine {

class ITextMetrics {
public:
    virtual ~ITextMetrics() = default;
    virtual float Advance(char32_t codepoint, float size) const = 0;
    virtual float Kerning(char32_t left, char32_t right, float size) const = 0;
    virtual float Ascent(float size) const = 0;
    virtual float Descent(float size) const = 0;  // positive, below the baseline
    virtual float LineHeight(float size) const = 0;
};

}  // namespace Vell::Engine
