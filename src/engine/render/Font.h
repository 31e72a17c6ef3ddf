#pragma once
// The app's font: Noto Sans CJK JP (package fonts-noto-cjk) for English and
// Japanese alike. Metrics are in pixels at the requested pixel size; an
// italic style is drawn by shearing the regular face.
// Metrics scale linearly with the size (taken unhinted from the design size),
// so layout in canvas units does not depend on the window's scale; bitmaps
// are hinted at their own integer size. Kerning is the face's shaped pair
// adjustment (usually negative, 0 for most pairs and for CJK). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vell::Engine {

struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int bearingX = 0;  // from the pen position to the bitmap's left edge
    int bearingY = 0;  // from the baseline up to the bitmap's top edge
    std::vector<uint8_t> alpha;  // width * height coverage values
};

class Font {
public:
    // The default face, loaded on first use. Never null: when the font file
    // is missing an error is logged and metrics fall back to fixed widths.
    static Font& Default();

    bool IsLoaded() const;
    float Advance(char32_t codepoint, float pixelSize);
    float Kerning(char32_t left, char32_t right, float pixelSize);
    float Ascent(float pixelSize);
    float Descent(float pixelSize);  // positive, below the baseline
    float LineHeight(float pixelSize);
    // Coverage bitmap of a glyph at an integer pixel size; cached, and the
    // reference stays valid for the font's life. Empty (width 0) for glyphs
    // without ink (spaces) and for sizes outside 1..2048.
    const GlyphBitmap& Rasterize(char32_t codepoint, int pixelSize);

    ~Font();

private:
    Font();
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Vell::Engine
