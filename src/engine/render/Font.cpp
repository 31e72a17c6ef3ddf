#include "engine/render/Font.h"

#include "engine/text/Utf8.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "engine/log/Log.h"

// Layout metrics come from an unhinted copy of the face opened at its design
// size (1000 px = 1000 font units for Noto Sans CJK), scaled linearly to the
// requested size, so a line measures the same at every window scale. Bitmaps
// come from a second, lightly hinted copy resized per request.

namespace Vell::Engine {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kFamily = "Noto Sans CJK JP";
constexpr int kMetricSize = 1000;

uint64_t PairKey(char32_t a, char32_t b) { return (uint64_t(a) << 32) | uint64_t(b); }

struct UnitMetrics {
    int minX = 0, maxX = 0, advance = 0;
};

}  // namespace

struct Font::Impl {
    TTF_Font* metric = nullptr;  // unhinted, kMetricSize
    TTF_Font* raster = nullptr;  // hinted, size changed per request
    int rasterSize = 0;
    bool ownsTtf = false;
    std::unordered_map<char32_t, UnitMetrics> metrics;
    std::unordered_map<uint64_t, int> kerning;        // font units
    std::unordered_map<uint64_t, GlyphBitmap> glyphs;  // node-based: references stay valid
    GlyphBitmap empty;

    ~Impl() {
        if (metric) TTF_CloseFont(metric);
        if (raster) TTF_CloseFont(raster);
        if (ownsTtf) TTF_Quit();
    }

    // The index of the Japanese face in the collection, or -1.
    static long FindFace() {
        TTF_Font* probe = TTF_OpenFontIndex(kFontPath, 16, 0);
        if (!probe) return -1;
        long faces = TTF_FontFaces(probe);
        TTF_CloseFont(probe);
        for (long i = 0; i < faces; ++i) {
            TTF_Font* f = TTF_OpenFontIndex(kFontPath, 16, i);
            if (!f) continue;
            const char* family = TTF_FontFaceFamilyName(f);
            bool match = family && std::strcmp(family, kFamily) == 0;
            TTF_CloseFont(f);
            if (match) return i;
        }
        return -1;
    }

    void Load() {
        if (!TTF_WasInit()) {
            if (TTF_Init() != 0) {
                Log::Error(std::string("Font: SDL_ttf could not start: ") + TTF_GetError());
                return;
            }
            ownsTtf = true;
        }
        long face = FindFace();
        if (face < 0) {
            Log::Error(std::string("Font: \"") + kFamily + "\" not found in " + kFontPath +
                       " (install fonts-noto-cjk); text uses fixed-width placeholders");
            return;
        }
        metric = TTF_OpenFontIndex(kFontPath, kMetricSize, face);
        raster = TTF_OpenFontIndex(kFontPath, 32, face);
        if (!metric || !raster) {
            Log::Error(std::string("Font: could not open ") + kFontPath + ": " + TTF_GetError());
            if (metric) TTF_CloseFont(metric);
            if (raster) TTF_CloseFont(raster);
            metric = raster = nullptr;
            return;
        }
        TTF_SetFontHinting(metric, TTF_HINTING_NONE);
        TTF_SetFontKerning(metric, 1);
        TTF_SetFontHinting(raster, TTF_HINTING_LIGHT);
        rasterSize = 32;
    }

    const UnitMetrics& Metrics(char32_t c) {
        auto it = metrics.find(c);
        if (it != metrics.end()) return it->second;
        UnitMetrics m;
        int minY = 0, maxY = 0;
        if (TTF_GlyphMetrics32(metric, Uint32(c), &m.minX, &m.maxX, &minY, &maxY, &m.advance) != 0) m = {};
        return metrics.emplace(c, m).first->second;
    }

    // Shaped pair adjustment in font units: HarfBuzz (inside SDL_ttf) applies
    // the face's GPOS kerning when it measures a string, so the pair's
    // measured width minus the glyphs' own extents is the adjustment.
    int PairKerning(char32_t a, char32_t b) {
        uint64_t key = PairKey(a, b);
        auto it = kerning.find(key);
        if (it != kerning.end()) return it->second;
        int value = 0;
        int w = 0, h = 0;
        if (TTF_SizeUTF8(metric, (Text::Encode(a) + Text::Encode(b)).c_str(), &w, &h) == 0) {
            const UnitMetrics& ma = Metrics(a);
            const UnitMetrics& mb = Metrics(b);
            // Width = left overhang of a + advance of a + kerning + right extent of b.
            value = w + std::min(0, ma.minX) - ma.advance - std::max(mb.advance, mb.maxX);
            // Pairs whose ink, not pen, sets the width measure nothing useful.
            if (std::abs(value) > kMetricSize / 4) value = 0;
        }
        kerning.emplace(key, value);
        return value;
    }
};

Font& Font::Default() {
    static Font font;
    return font;
}

Font::Font() : _impl(std::make_unique<Impl>()) { _impl->Load(); }
Font::~Font() = default;

bool Font::IsLoaded() const { return _impl->metric != nullptr; }

namespace {
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}
}  // namespace

float Font::Advance(char32_t codepoint, float pixelSize) {
    if (!IsLoaded()) return pixelSize * (IsWide(codepoint) ? 1.0f : 0.5f);
    return float(_impl->Metrics(codepoint).advance) * pixelSize / kMetricSize;
}

float Font::Kerning(char32_t left, char32_t right, float pixelSize) {
    if (!IsLoaded()) return 0;
    return float(_impl->PairKerning(left, right)) * pixelSize / kMetricSize;
}

float Font::Ascent(float pixelSize) {
    if (!IsLoaded()) return pixelSize * 0.88f;
    return float(TTF_FontAscent(_impl->metric)) * pixelSize / kMetricSize;
}

float Font::Descent(float pixelSize) {
    if (!IsLoaded()) return pixelSize * 0.12f;
    return float(-TTF_FontDescent(_impl->metric)) * pixelSize / kMetricSize;
}

float Font::LineHeight(float pixelSize) {
    if (!IsLoaded()) return pixelSize;
    return float(TTF_FontLineSkip(_impl->metric)) * pixelSize / kMetricSize;
}

const GlyphBitmap& Font::Rasterize(char32_t codepoint, int pixelSize) {
    Impl& impl = *_impl;
    if (!IsLoaded() || pixelSize <= 0 || pixelSize > 2048) return impl.empty;
    uint64_t key = (uint64_t(codepoint) << 16) ^ uint64_t(pixelSize);
    auto it = impl.glyphs.find(key);
    if (it != impl.glyphs.end()) return it->second;

    GlyphBitmap bitmap;
    if (impl.rasterSize != pixelSize) {
        TTF_SetFontSize(impl.raster, pixelSize);
        impl.rasterSize = pixelSize;
    }
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    SDL_Surface* rendered = nullptr;
    if (TTF_GlyphMetrics32(impl.raster, Uint32(codepoint), &minX, &maxX, &minY, &maxY, &advance) == 0)
        rendered = TTF_RenderGlyph32_Blended(impl.raster, Uint32(codepoint), SDL_Color{255, 255, 255, 255});
    SDL_Surface* rgba = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (rgba) {
        // The rendered surface spans the line: its top is `ascent` above the
        // baseline and its left edge is the pen, or the glyph's left overhang.
        // Crop to the inked pixels and keep their offset from the pen.
        const int ascent = TTF_FontAscent(impl.raster);
        const int originX = std::min(0, minX);
        int x0 = rgba->w, x1 = -1, y0 = rgba->h, y1 = -1;
        auto alphaAt = [&](int x, int y) {
            return static_cast<const uint8_t*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3];
        };
        for (int y = 0; y < rgba->h; ++y)
            for (int x = 0; x < rgba->w; ++x)
                if (alphaAt(x, y)) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        if (x1 >= x0) {
            bitmap.width = x1 - x0 + 1;
            bitmap.height = y1 - y0 + 1;
            bitmap.bearingX = originX + x0;
            bitmap.bearingY = ascent - y0;
            bitmap.alpha.resize(size_t(bitmap.width) * size_t(bitmap.height));
            for (int y = 0; y < bitmap.height; ++y)
                for (int x = 0; x < bitmap.width; ++x)
                    bitmap.alpha[size_t(y) * size_t(bitmap.width) + size_t(x)] = alphaAt(x0 + x, y0 + y);
        }
    }
    if (rgba) SDL_FreeSurface(rgba);
    if (rendered) SDL_FreeSurface(rendered);
    return impl.glyphs.emplace(key, std::move(bitmap)).first->second;
}

}  // namespace Vell::Engine
