// Pictures blended straight into a software target: each pixel must follow
// the blend rule (tint, then alpha over what is there) in every position of
// a row, only inside the clip and the target, and agree with what SDL's own
// blits draw for the same frame.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "RenderTestSupport.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/PixelBlend.h"
#include "engine/render/Renderer.h"

namespace Vell::Engine {
namespace {

using Testing::RenderData;
using Testing::ScopedResourceRoot;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface MakeSurface(int w, int h, uint32_t format = SDL_PIXELFORMAT_ARGB8888) {
    return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
}

uint32_t& PixelAt(SDL_Surface& s, int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s.pixels) + y * s.pitch)[x];
}

uint32_t Scale(uint32_t a, uint32_t b) { return uint32_t(std::lround(double(a) * double(b) / 255.0)); }

// The blend rule, channel by channel.
uint32_t Expected(uint32_t src, uint32_t dst, PixelTint tint) {
    const uint32_t alpha = Scale(src >> 24, tint.a);
    if (alpha == 0) return dst;
    auto channel = [&](int shift, uint8_t t) {
        return Scale(Scale((src >> shift) & 0xFF, t), alpha) + Scale((dst >> shift) & 0xFF, 255 - alpha);
    };
    const uint32_t a = alpha + Scale(dst >> 24, 255 - alpha);
    return (a << 24) | (channel(16, tint.r) << 16) | (channel(8, tint.g) << 8) | channel(0, tint.b);
}

TEST(PixelBlend, EveryPixelOfRowsOfEveryLengthFollowsTheBlendRule) {
    std::mt19937 random(7);
    auto byte = [&] { return uint8_t(std::uniform_int_distribution<int>(0, 255)(random)); };
    const PixelTint tints[] = {{255, 255, 255, 255}, {255, 179, 71, 255}, {207, 226, 255, 90}, {10, 20, 30, 1}, {255, 255, 255, 0}};
    for (const PixelTint tint : tints) {
        for (int width = 1; width <= 11; ++width) {
            Surface src = MakeSurface(width, 3), dst = MakeSurface(width, 3), before = MakeSurface(width, 3);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x) {
                    // Transparent, opaque and in-between source alphas, in runs.
                    const uint8_t alphas[] = {0, 255, byte()};
                    const uint32_t a = alphas[(x / 4 + y) % 3];
                    PixelAt(*src, x, y) = (a << 24) | (uint32_t(byte()) << 16) | (uint32_t(byte()) << 8) | byte();
                    PixelAt(*dst, x, y) = PixelAt(*before, x, y) =
                        0xFF000000u | (uint32_t(byte()) << 16) | (uint32_t(byte()) << 8) | byte();
                }
            BlendPixels(*src, {0, 0, width, 3}, *dst, 0, 0, tint, {0, 0, width, 3}, false);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(PixelAt(*dst, x, y), Expected(PixelAt(*src, x, y), PixelAt(*before, x, y), tint))
                        << "width " << width << " at (" << x << ", " << y << ") tint " << int(tint.r) << "," << int(tint.g)
                        << "," << int(tint.b) << "," << int(tint.a);
        }
    }
}

TEST(PixelBlend, OnlyPixelsInsideTheClipAndTheTargetChange) {
    Surface src = MakeSurface(8, 8), dst = MakeSurface(10, 10);
    SDL_FillRect(src.get(), nullptr, 0xFFFF0000u);  // opaque red
    PixelAt(*src, 3, 2) = 0xFF00FF00u;              // one green pixel, at (3, 2) of the source
    SDL_FillRect(dst.get(), nullptr, 0xFF000000u);
    // From the source's (1, 1), placed at (-1, 4): the clip keeps x 0..4, y 5..9.
    BlendPixels(*src, {1, 1, 7, 7}, *dst, -1, 4, PixelTint{}, {0, 5, 5, 20}, true);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x <= 4 && y >= 5 && x - -1 < 7;
            const uint32_t expected = !inside ? 0xFF000000u : (x == 1 && y == 5) ? 0xFF00FF00u : 0xFFFF0000u;
            EXPECT_EQ(PixelAt(*dst, x, y), expected) << "(" << x << ", " << y << ")";
        }
}

TEST(PixelBlend, FillsStayInsideTheTargetAndOnlySomeFormatsAreDrawnOn) {
    Surface dst = MakeSurface(6, 4);
    SDL_FillRect(dst.get(), nullptr, 0);
    FillPixels(*dst, {4, -2, 10, 4}, {1, 2, 3, 255});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(PixelAt(*dst, x, y), x >= 4 && y < 2 ? 0xFF010203u : 0u) << x << "," << y;
    EXPECT_TRUE(CanBlendWith(dst.get()));
    EXPECT_TRUE(CanBlendWith(MakeSurface(2, 2, SDL_PIXELFORMAT_RGB888).get()));
    EXPECT_FALSE(CanBlendWith(MakeSurface(2, 2, SDL_PIXELFORMAT_ABGR8888).get()));
    EXPECT_FALSE(CanBlendWith(nullptr));
}

// The same frame drawn with pictures blended here and with SDL's own blits
// (a software renderer that is not told its target) differs by rounding only.
TEST(PixelBlend, PicturesBlendedHereMatchSdlsOwnBlits) {
    ScopedResourceRoot root{RenderData() / "resources"};
    DrawList list;
    list.Add(DrawQuad{{0, 0, 750, 1334}, Color{0.2f, 0.5f, 0.3f, 1}});
    list.Add(DrawImage{"Images/Photo", {40, 60, 400, 300}, Color::White()});
    list.Add(DrawImage{"Images/Photo", {300, 300, 200, 150}, Color{1, 0.7f, 0.3f, 0.6f}});
    list.Add(DrawImage{"Images/Badge", {100, 500, 333, 333}, Color{1, 0.7f, 0.28f, 0.45f}});
    list.Add(DrawImage{"Images/Badge", {350, 700, 250, 250}, Color::White()});
    list.Add(DrawQuad{{500, 100, 200, 120}, Color{0.9f, 0.1f, 0.1f, 1}, 24});

    HeadlessTarget direct(450, 800);
    direct.Present(list);
    const PixelImage ours = direct.Capture();

    Surface surface = MakeSurface(450, 800);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface.get());
    ASSERT_NE(sdl, nullptr);
    {
        Renderer renderer(sdl);
        renderer.Render(list);
        SDL_RenderFlush(sdl);
    }
    SDL_DestroyRenderer(sdl);
    const PixelImage theirs = PixelImage::FromSurface(surface.get());

    ASSERT_EQ(ours.width, theirs.width);
    int worst = 0;
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            const Rgba8 p = ours.At(x, y), q = theirs.At(x, y);
            worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    // SDL truncates in each of its four steps (tint, alpha, source share,
    // target share) where these round, up to a level each.
    EXPECT_LE(worst, 4);
    // And the pictures are there: the photo's top-left differs from the green fill.
    const Rgba8 photo = ours.At(30, 40), fill = ours.At(5, 5);
    EXPECT_NE(photo, fill);
}

}  // namespace
}  // namespace Vell::Engine
