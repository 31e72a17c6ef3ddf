#include "engine/render/Font.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Vell::Engine {
namespace {

int InkedPixels(const GlyphBitmap& g) {
    return int(std::count_if(g.alpha.begin(), g.alpha.end(), [](uint8_t a) { return a > 0; }));
}

TEST(FontTest, LoadsTheJapaneseFace) {
    ASSERT_TRUE(Font::Default().IsLoaded()) << "Noto Sans CJK JP missing (fonts-noto-cjk)";
}

TEST(FontTest, JapaneseAndEnglishGlyphsRasteriseWithInk) {
    Font& font = Font::Default();
    for (char32_t c : {U'あ', U'日', U'本', U'。', U'「', U'A', U'g', U'W'}) {
        const GlyphBitmap& g = font.Rasterize(c, 32);
        SCOPED_TRACE(uint32_t(c));
        EXPECT_GT(g.width, 0);
        EXPECT_GT(g.height, 0);
        EXPECT_EQ(g.alpha.size(), size_t(g.width) * size_t(g.height));
        EXPECT_GT(InkedPixels(g), 4);
        EXPECT_GT(font.Advance(c, 32), 0);
    }
    // A space has an advance but no ink.
    EXPECT_EQ(font.Rasterize(U' ', 32).width, 0);
    EXPECT_GT(font.Advance(U' ', 32), 0);
}

TEST(FontTest, MetricsAreProportionalAndConsistent) {
    Font& font = Font::Default();
    EXPECT_GT(font.Advance(U'W', 32), font.Advance(U'i', 32) * 1.8f);
    // Kana and kanji are full width: one em.
    EXPECT_NEAR(font.Advance(U'あ', 32), 32.0f, 0.5f);
    // Metrics scale linearly with the size.
    EXPECT_NEAR(font.Advance(U'W', 64), 2 * font.Advance(U'W', 32), 1e-3f);
    for (float size : {12.0f, 32.0f, 57.5f}) {
        SCOPED_TRACE(size);
        EXPECT_GT(font.Ascent(size), size * 0.7f);
        EXPECT_GT(font.Descent(size), 0);
        EXPECT_NEAR(font.Ascent(size) + font.Descent(size), font.LineHeight(size), size * 0.1f);
    }
}

TEST(FontTest, BitmapSitsOnTheBaseline) {
    Font& font = Font::Default();
    const GlyphBitmap& x = font.Rasterize(U'x', 40);
    const GlyphBitmap& g = font.Rasterize(U'g', 40);
    const GlyphBitmap& h = font.Rasterize(U'H', 40);
    // 'x' and 'H' rest on the baseline: their bottom row is at (or one pixel off) it.
    EXPECT_NEAR(x.bearingY - x.height, 0, 1);
    EXPECT_NEAR(h.bearingY - h.height, 0, 1);
    // 'g' descends below it, 'H' is taller than 'x'.
    EXPECT_LT(g.bearingY - g.height, -4);
    EXPECT_GT(h.bearingY, x.bearingY + 4);
}

TEST(FontTest, KerningTightensKnownPairsOnly) {
    Font& font = Font::Default();
    EXPECT_LT(font.Kerning(U'T', U'o', 100), -1.0f);
    EXPECT_NEAR(font.Kerning(U'o', U'o', 100), 0.0f, 0.5f);
    EXPECT_NEAR(font.Kerning(U'日', U'本', 100), 0.0f, 0.5f);
}

TEST(FontTest, RasterizeIsCachedAndRejectsBadSizes) {
    Font& font = Font::Default();
    const GlyphBitmap& a = font.Rasterize(U'A', 24);
    const GlyphBitmap& other = font.Rasterize(U'A', 48);
    EXPECT_EQ(&a, &font.Rasterize(U'A', 24));
    EXPECT_GT(other.height, a.height);
    EXPECT_EQ(font.Rasterize(U'A', 0).width, 0);
    EXPECT_EQ(font.Rasterize(U'A', -5).width, 0);
}

}  // namespace
}  // namespace Vell::Engine
