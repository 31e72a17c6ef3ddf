/*
 * Blends, copies or fills rectangles of 32-bit pixels directly in surface memory, without going
 * through SDL's drawing calls. BlendPixels clips the source rectangle against both surfaces, then
 * hands each remaining row to memcpy or to BlendRow. BlendRow has an SSE2 form that takes four
 * pixels at a time and a plain form for other builds. The SSE2 form finishes a row's tail with the
 * scalar BlendOne, so the two must round identically or seams would show. Formats are not checked
 * while drawing, so surfaces have to pass CanBlendWith first.
 */
#include "engine/render/PixelBlend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vell::Engine {
namespace {

// a * b / 255, rounded to nearest, exact for a, b in 0..255.
inline uint32_t MulDiv255(uint32_t a, uint32_t b) {
    // Adding 128 gives the rounding, and the two shifts replace a division: 255 * 255 gives t =
    // 65153, then (65153 + 254) >> 8 = 255.
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

inline uint32_t BlendOne(uint32_t src, uint32_t dst, PixelTint tint) {
    const uint32_t alpha = MulDiv255(src >> 24, tint.a);
    if (alpha == 0) return dst;
    const uint32_t keep = 255 - alpha;
    const uint32_t sr = MulDiv255(MulDiv255((src >> 16) & 0xFF, tint.r), alpha);
    const uint32_t sg = MulDiv255(MulDiv255((src >> 8) & 0xFF, tint.g), alpha);
    const uint32_t sb = MulDiv255(MulDiv255(src & 0xFF, tint.b), alpha);
    // The source part is at most alpha and the target part at most keep, so a sum cannot pass 255
    // and spill into the next channel when packed.
    const uint32_t r = sr + MulDiv255((dst >> 16) & 0xFF, keep);
    const uint32_t g = sg + MulDiv255((dst >> 8) & 0xFF, keep);
    const uint32_t b = sb + MulDiv255(dst & 0xFF, keep);
    const uint32_t a = alpha + MulDiv255(dst >> 24, keep);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

#if defined(__SSE2__)
// MulDiv255 on eight 16-bit lanes (each product below 65536).
inline __m128i MulDiv255x8(__m128i a, __m128i b) {
    // The largest sum, 65025 + 128 + 254 = 65407, still fits an unsigned 16-bit lane, which is why
    // the shifts must be logical, not arithmetic.
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// BlendOne for two pixels unpacked to 16-bit lanes (b, g, r, a each);
// `tint` holds the tint in the same lanes.
inline __m128i BlendTwo(__m128i src, __m128i dst, __m128i tint) {
    const __m128i tinted = MulDiv255x8(src, tint);
    // Selector 0xFF picks lane 3 four times, spreading each pixel's tinted alpha over its own four
    // lanes.
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(tinted, 0xFF), 0xFF);
    // Colour lanes times alpha; the alpha lane times 255 keeps alpha itself.
    const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i factor = _mm_or_si128(_mm_andnot_si128(alphaLane, alpha), _mm_and_si128(alphaLane, _mm_set1_epi16(255)));
    const __m128i source = MulDiv255x8(tinted, factor);
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    return _mm_add_epi16(source, MulDiv255x8(dst, keep));
}

void BlendRow(const uint32_t* src, uint32_t* dst, int count, PixelTint tint) {
    const __m128i zero = _mm_setzero_si128();
    // _mm_set_epi16 takes the highest lane first, so this order puts b in the lowest lane, as the
    // unpacked pixels have it.
    const __m128i tintLanes = _mm_set_epi16(tint.a, tint.r, tint.g, tint.b, tint.a, tint.r, tint.g, tint.b);
    const __m128i alphaBytes = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    // Whole groups of four only: with count 10 this loop does pixels 0 to 7 and the scalar loop
    // below does 8 and 9.
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // Four transparent pixels leave the target as it is.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaBytes), zero)) == 0xFFFF) continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        // Interleaving with zero widens bytes to 16 bits, giving the products room; pixels 0 and 1
        // go in the low half, 2 and 3 in the high half.
        const __m128i low = BlendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), tintLanes);
        const __m128i high = BlendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), tintLanes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(low, high));
    }
    for (; i < count; ++i)
        if (src[i] >> 24) dst[i] = BlendOne(src[i], dst[i], tint);
}
#else
void BlendRow(const uint32_t* src, uint32_t* dst, int count, PixelTint tint) {
    for (int i = 0; i < count; ++i)
        if (src[i] >> 24) dst[i] = BlendOne(src[i], dst[i], tint);
}
#endif

}  // namespace

bool CanBlendWith(const SDL_Surface* surface) {
    // Null surfaces and surfaces without pixels are refused here, so callers may pass on the
    // result of a failed lookup.
    return surface && surface->pixels && surface->format &&
           (surface->format->format == SDL_PIXELFORMAT_ARGB8888 || surface->format->format == SDL_PIXELFORMAT_RGB888);
}

void BlendPixels(const SDL_Surface& source, PixelRect from, SDL_Surface& target, int x, int y, PixelTint tint,
                 PixelRect clip, bool opaque) {
    from = from.Intersect({0, 0, source.w, source.h});
    const PixelRect placed = PixelRect{x, y, from.w, from.h}.Intersect(clip).Intersect({0, 0, target.w, target.h});
    if (placed.Empty()) return;
    // What clipping cuts off the left or top is skipped in the source too: drawn at x = -5,
    // placed.x is 0 and reading starts 5 pixels in.
    const int sx = from.x + (placed.x - x), sy = from.y + (placed.y - y);
    // Copying equals blending only if no source pixel is see-through and the tint changes nothing;
    // the caller vouches for the first with `opaque`.
    const bool copy = opaque && tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    const auto* srcBase = static_cast<const uint8_t*>(source.pixels);
    auto* dstBase = static_cast<uint8_t*>(target.pixels);
    for (int row = 0; row < placed.h; ++row) {
        // Pitch counts bytes and may include padding, so the row offset is applied to the byte
        // pointer and the column offset after the cast.
        const auto* src = reinterpret_cast<const uint32_t*>(srcBase + (sy + row) * source.pitch) + sx;
        auto* dst = reinterpret_cast<uint32_t*>(dstBase + (placed.y + row) * target.pitch) + placed.x;
        if (copy) {
            std::memcpy(dst, src, size_t(placed.w) * 4);
        } else {
            BlendRow(src, dst, placed.w, tint);
        }
    }
}

void FillPixels(SDL_Surface& target, PixelRect rect, PixelTint color) {
    rect = rect.Intersect({0, 0, target.w, target.h});
    if (rect.Empty()) return;
    // Alpha is stored like the colours, so a fill replaces the pixels and blends nothing.
    const uint32_t value = (uint32_t(color.a) << 24) | (uint32_t(color.r) << 16) | (uint32_t(color.g) << 8) | color.b;
    auto* base = static_cast<uint8_t*>(target.pixels);
    for (int row = 0; row < rect.h; ++row) {
        auto* dst = reinterpret_cast<uint32_t*>(base + (rect.y + row) * target.pitch) + rect.x;
        std::fill(dst, dst + rect.w, value);
    }
}

}  // namespace Vell::Engine
