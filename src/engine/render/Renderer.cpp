/*
 * Draws a list of commands through SDL, either whole or just where it differs from the frame
 * before. Plan turns the commands into items with a clip and pixel bounds, Paint redraws one area
 * from those items, and Remember keeps list and items for the next comparison. The drawing methods
 * read the mapping set by Plan and the clip and target set by Paint, so that order has to hold.
 * Textures, glyphs and scaled copies are cached between frames. With a software renderer, opaque
 * fills and scaled pictures can bypass SDL and go straight into the surface.
 */
#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/log/Log.h"
#include "engine/render/Font.h"
#include "engine/storage/Resources.h"

namespace Vell::Engine {

namespace {

// On reaching this many entries GlyphTexture empties the whole cache instead of evicting single
// glyphs.
constexpr size_t kMaxCachedGlyphs = 8192;
// Also keeps the size within the 16 bits that GlyphTexture's key reserves for it.
constexpr int kMaxGlyphPixels = 2048;

// An alpha of 0.999 gives 254.7 and rounds to 255, so opacity has to be tested on the converted
// byte, not on the float.
uint8_t ToByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color ToSdl(const Color& c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// Rotates p about centre by degrees counter-clockwise as seen on screen (y down).
Vector2 Rotate(Vector2 p, Vector2 centre, float degrees) {
    if (degrees == 0) return p;
    float a = degrees * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(a), s = std::sin(a);
    float dx = p.x - centre.x, dy = p.y - centre.y;
    // The signs allow for y growing downwards: at 90 degrees a point right of the centre, offset
    // (1, 0), moves to (0, -1), which is above it.
    return {centre.x + dx * c + dy * s, centre.y - dx * s + dy * c};
}

SDL_Vertex Vertex(Vector2 p, SDL_Color color, Vector2 uv = {}) {
    return SDL_Vertex{SDL_FPoint{p.x, p.y}, color, SDL_FPoint{uv.x, uv.y}};
}

// Commands far outside any screen, or with NaN or infinite values, are skipped:
// they cannot show anything and would overflow whole-pixel arithmetic.
constexpr float kMaxCoordinate = 1e6f;
bool Sane(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; }
bool Sane(Vector2 v) { return Sane(v.x) && Sane(v.y); }
bool Sane(const Rect& r) { return Sane(r.x) && Sane(r.y) && Sane(r.width) && Sane(r.height); }
// Colours need only be finite, because ToByte clamps them to 0..1.
bool Sane(const Color& c) { return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a); }
bool Sane(const DrawQuad& q) { return Sane(q.rect) && Sane(q.color) && Sane(q.cornerRadius) && Sane(q.rotation) && Sane(q.pivot); }
bool Sane(const DrawImage& i) { return Sane(i.rect) && Sane(i.tint) && Sane(i.rotation) && Sane(i.pivot); }
bool Sane(const DrawGlyph& g) { return Sane(g.baseline) && Sane(g.color) && Sane(g.pixelSize); }
bool Sane(const DrawLine& l) { return Sane(l.from) && Sane(l.to) && Sane(l.thickness) && Sane(l.color); }
bool Sane(const PushClip& c) { return Sane(c.rect); }
bool Sane(const PopClip&) { return true; }

// Rounds to the nearest pixel, halves away from zero. Rectangles are rounded by their edges, so
// two that share an edge share the pixel too.
int Px(float v) { return int(std::lround(v)); }

// Pictures larger than this on a side are not copied at their output size.
constexpr int kMaxScaledSide = 4096;

}  // namespace

// A null font selects the default one. Renderer and font are borrowed: the destructor frees
// neither.
Renderer::Renderer(SDL_Renderer* renderer, Vector2 canvasSize, Font* font)
    : _renderer(renderer), _canvasSize(canvasSize), _font(font ? font : &Font::Default()), _scaled(renderer) {
    // A graphics card stretches pictures for free; copies help software only.
    SDL_RendererInfo info{};
    // If the query fails this stays false, and pictures are stretched while drawn.
    _copyScaled = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The cached textures belong to the SDL renderer, so this object must be destroyed before that
// renderer is.
Renderer::~Renderer() { DropCaches(); }

// Clearing the image map also forgets pictures that failed to load, so they are looked for again
// at their next use.
void Renderer::DropCaches() {
    for (auto& [name, texture] : _images)
        if (texture) SDL_DestroyTexture(texture);
    _images.clear();
    for (auto& [key, glyph] : _glyphs)
        if (glyph.texture) SDL_DestroyTexture(glyph.texture);
    _glyphs.clear();
    _scaled.Clear();
    _haveFrame = false;  // what was drawn from the old textures is drawn again
}

CanvasMapping Renderer::Mapping() const {
    int w = 0, h = 0;
    // An unknown output size is treated as an output of 0 by 0.
    if (SDL_GetRendererOutputSize(_renderer, &w, &h) != 0) return CanvasMapping::Fit(0, 0, _canvasSize);
    return CanvasMapping::Fit(float(w), float(h), _canvasSize);
}

// Plan must come first, as it fills the items and the output rectangle, and Remember last, as it
// swaps the items away.
void Renderer::Render(const DrawList& list) {
    Plan(list);
    PaintWhole(list);
    Remember(list);
}

void Renderer::PaintWhole(const DrawList& list) {
    _stats.paintedPixels = _output.Area();
    _paintedAreas.assign(1, _output);
    Paint(list, _output);
}

// Returns whether pixels were painted. A first frame, a new output size or mapping, or a new bar
// or background colour makes the old pixels useless and forces a full Render.
bool Renderer::RenderChanges(const DrawList& list) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    // Negative sizes are clamped just as Plan clamps them, so the stored and the current rectangle
    // compare like for like.
    const bool sameOutput = _haveFrame && PixelRect{0, 0, std::max(0, w), std::max(0, h)} == _frameOutput &&
                            Mapping() == _frameMapping && _barColor == _frameBar && _backgroundColor == _frameBackground;
    if (!sameOutput) {
        Render(list);
        return true;
    }
    if (list == _frame) {
        // Unchanged: nothing to plan or paint.
        _stats.paintedPixels = 0;
        _paintedAreas.clear();
        return false;
    }
    Plan(list);
    // Both frames' items go in: the old ones tell where something may have to be erased, the new
    // ones where something has to be drawn.
    const Damage damage = FindDamage(_frame, _frameItems, list, _items, _output);
    if (damage.whole) {
        PaintWhole(list);
    } else {
        // Areas outside these rectangles are not touched, so the target must still hold the
        // previous frame's pixels.
        for (const PixelRect& area : damage.rects) Paint(list, area);
        _stats.paintedPixels = damage.Area();
        _paintedAreas = damage.rects;
    }
    // Needed even if no rectangle was damaged, because the next comparison has to start from this
    // list.
    Remember(list);
    return damage.whole || !damage.rects.empty();
}

void Renderer::Remember(const DrawList& list) {
    _frame = list;
    // Swapping keeps both vectors' storage in use. Afterwards _items holds an older frame's
    // entries, so nothing may be painted from it until Plan has run again.
    _frameItems.swap(_items);
    _frameMapping = _mapping;
    _frameOutput = _output;
    _frameBar = _barColor;
    _frameBackground = _backgroundColor;
    _haveFrame = true;
}

// Paints nothing, but does fill caches: working out bounds loads textures, rasterises glyphs and
// asks for scaled copies.
void Renderer::Plan(const DrawList& list) {
    _scaled.BeginFrame();
    _stats = {};
    _items.clear();
    _mapping = Mapping();
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(_renderer, &outW, &outH);
    _output = {0, 0, std::max(0, outW), std::max(0, outH)};
    _outputArea = double(_output.Area());
    _canvasArea = {};
    // With no usable scale there are no items and the canvas area is empty, so Paint fills the
    // output with the bar colour alone.
    if (_mapping.scale <= 0) return;
    const Rect canvas = _mapping.CanvasPixels();
    // The edges are rounded, not the width: x = 10.4 and width 5.4 give edges 10 and 16, so 6
    // pixels, where rounding the width would give 5 and could leave a gap.
    _canvasArea = PixelRect{Px(canvas.x), Px(canvas.y), Px(canvas.x + canvas.width) - Px(canvas.x),
                            Px(canvas.y + canvas.height) - Px(canvas.y)}
                      .Intersect(_output);
    // The canvas is the bottom of the clip stack and is not popped below, so commands cannot draw
    // onto the bars.
    _clips.assign(1, _canvasArea);
    int ignoredPops = 0;
    const auto& commands = list.Commands();
    for (size_t index = 0; index < commands.size(); ++index) {
        const DrawCommand& command = commands[index];
        const PixelRect clip = _clips.back();
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                // Checked before anything is converted to int, since the rounding further down has
                // no range checks.
                if (!Sane(c)) {
                    // A clip that cannot be placed hides what it encloses.
                    if constexpr (std::is_same_v<T, PushClip>) _clips.push_back({});
                    ++_stats.skipped;
                    // Logged once per Renderer, or a bad command would fill the log at every
                    // frame.
                    if (!_reportedInsane) {
                        Log::Warning("Renderer: skipped a draw command with non-finite or out-of-range values");
                        _reportedInsane = true;
                    }
                } else if constexpr (std::is_same_v<T, PushClip>) {
                    const Rect px = _mapping.ToPixels(c.rect);
                    const PixelRect rect{Px(px.x), Px(px.y), Px(px.x + px.width) - Px(px.x), Px(px.y + px.height) - Px(px.y)};
                    // Intersecting with the enclosing clip means a nested clip can shrink the
                    // visible area but not widen it.
                    _clips.push_back(clip.Intersect(rect));
                } else if constexpr (std::is_same_v<T, PopClip>) {
                    // A pop without a push is ignored and counted, which keeps back() valid for
                    // the next command.
                    if (_clips.size() > 1) {
                        _clips.pop_back();
                    } else {
                        ++ignoredPops;
                    }
                } else if (clip.Empty()) {
                    // Skipped before Bounds is called, so a fully clipped picture is not even
                    // loaded.
                    ++_stats.skipped;
                } else {
                    PaintItem item;
                    item.command = index;
                    item.clip = clip;
                    // Bounds also sets item.clipSensitive through its reference parameter.
                    item.bounds = Bounds(command, item.clipSensitive).Intersect(clip);
                    // Leaves just the lambda; the loop goes on with the next command, and this one
                    // gets no item.
                    if (item.bounds.Empty()) return;
                    if constexpr (std::is_same_v<T, DrawQuad>) ++_stats.quads;
                    if constexpr (std::is_same_v<T, DrawImage>) ++_stats.images;
                    if constexpr (std::is_same_v<T, DrawGlyph>) ++_stats.glyphs;
                    if constexpr (std::is_same_v<T, DrawLine>) ++_stats.lines;
                    item.key = CommandKey(command, clip);
                    _items.push_back(item);
                }
            },
            command);
    }
    // More than the canvas left on the stack means a push without its pop. Clips end with the
    // frame either way, so the next one starts clean.
    if ((_clips.size() > 1 || ignoredPops > 0) && !_reportedUnbalanced) {
        Log::Warning("Renderer: unbalanced clip push/pop in a frame's draw list (closed at the end)");
        _reportedUnbalanced = true;
    }
    _clips.clear();
}

// Null means that everything goes through SDL. An explicitly set _pixelTarget is preferred to the
// window's surface.
SDL_Surface* Renderer::FindPixelTarget() const {
    if (!_copyScaled) return nullptr;
    SDL_Surface* surface = _pixelTarget;
    if (!surface) {
        SDL_Window* window = SDL_RenderGetWindow(_renderer);
        surface = window ? SDL_GetWindowSurface(window) : nullptr;
    }
    // Surfaces that need locking are refused, because the direct drawing code does not lock.
    return surface && !SDL_MUSTLOCK(surface) && CanBlendWith(surface) ? surface : nullptr;
}

void Renderer::Paint(const DrawList& list, const PixelRect& area) {
    // Looked up at each Paint and not kept longer, since SDL replaces a window's surface when the
    // window is resized.
    _paintTarget = FindPixelTarget();
    SetClip(area);
    const auto& commands = list.Commands();
    // What lies under an opaque item covering the whole area is never seen.
    size_t first = 0;
    bool hidden = false;
    // Searches from the topmost item down and stops at the first that hides the area. If item 6 of
    // 0 to 9 does, drawing starts at 6, and neither items 0 to 5 nor the background are painted.
    for (size_t i = _items.size(); i-- > 0 && !hidden;) {
        hidden = _items[i].bounds.Contains(area) && HidesArea(_items[i], commands[_items[i].command], area);
        if (hidden) first = i;
    }
    if (!hidden) {
        // Without blending the bar and background colours replace the old pixels, even where those
        // colours are translucent.
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        const SDL_Rect barRect{area.x, area.y, area.w, area.h};
        FillOpaque(&barRect, 1, ToSdl(_barColor));
        const PixelRect canvas = _canvasArea.Intersect(area);
        if (!canvas.Empty()) {
            // The canvas goes over the bar colour, so what stays visible of the bars is the area
            // outside the canvas.
            const SDL_Rect canvasRect{canvas.x, canvas.y, canvas.w, canvas.h};
            FillOpaque(&canvasRect, 1, ToSdl(_backgroundColor));
        }
        // Translucent quads do not set the blend mode themselves; they count on it being BLEND
        // between commands.
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    }
    for (size_t i = first; i < _items.size(); ++i) {
        const PaintItem& item = _items[i];
        // An item is left out on the strength of its bounds, so bounds that are too small would
        // leave stale pixels behind.
        if (!item.bounds.Intersects(area)) continue;
        const PixelRect clip = item.clip.Intersect(area);
        // _activeClip must match SDL's clip at all times: the rounded quad rows and the direct
        // pixel writes use it in place of asking SDL.
        if (clip != _activeClip) SetClip(clip);
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, DrawQuad>) DrawQuadCommand(c);
                if constexpr (std::is_same_v<T, DrawImage>) DrawImageCommand(c);
                if constexpr (std::is_same_v<T, DrawGlyph>) DrawGlyphCommand(c);
                if constexpr (std::is_same_v<T, DrawLine>) DrawLineCommand(c);
            },
            commands[item.command]);
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
    _activeClip = {};
}

// Opaque fills go straight into a software target: SDL fills with
// non-temporal stores, which leave the pixels out of the cache just before
// the pictures drawn over them read them back.
void Renderer::FillOpaque(const SDL_Rect* rects, int count, SDL_Color color) {
    if (_paintTarget && color.a == 255) {
        // SDL may still hold earlier drawing in its queue. Without the flush it would run later
        // and land on top of this fill.
        SDL_RenderFlush(_renderer);
        // Direct writes bypass SDL's clip rectangle, so the clip is applied by hand.
        for (int i = 0; i < count; ++i)
            FillPixels(*_paintTarget, PixelRect{rects[i].x, rects[i].y, rects[i].w, rects[i].h}.Intersect(_activeClip),
                       {color.r, color.g, color.b, 255});
        return;
    }
    // The SDL path uses the blend mode in force; both callers set it to NONE beforehand.
    SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
    SDL_RenderFillRects(_renderer, rects, count);
}

// Whether the item, drawn, sets every pixel of area to opaque colours of its
// own: an upright opaque quad (outside its rounded corners) or an upright
// picture drawn from an opaque copy at full alpha.
bool Renderer::HidesArea(const PaintItem& item, const DrawCommand& command, const PixelRect& area) {
    // An item cut off by its own clip inside the area lets what lies below show through.
    if (!item.clip.Contains(area)) return false;
    if (const auto* quad = std::get_if<DrawQuad>(&command)) {
        if (quad->rotation != 0 || ToSdl(quad->color).a != 255 || quad->rect.width <= 0 || quad->rect.height <= 0)
            return false;
        const Rect px = _mapping.ToPixels(quad->rect);
        const PixelRect filled = UprightQuadPixels(px);
        // Must use the same radius rule as DrawQuadCommand, or pixels beside the rounded corners
        // would be taken as covered.
        const float radius = std::min({quad->cornerRadius * _mapping.scale, px.width / 2, px.height / 2});
        const int r = std::min(Px(radius), std::min(filled.w, filled.h) / 2);
        // Counts the full-width rows alone: a quad 100 by 40 pixels with r = 8 covers rows 8 to
        // 31, a band 24 high.
        const PixelRect band{filled.x, filled.y + std::max(0, r), filled.w, filled.h - 2 * std::max(0, r)};
        return band.Contains(area);
    }
    if (const auto* image = std::get_if<DrawImage>(&command)) {
        if (image->rotation != 0 || ToSdl(image->tint).a != 255 || image->rect.width <= 0 || image->rect.height <= 0)
            return false;
        const PixelRect place = UprightImagePixels(_mapping.ToPixels(image->rect));
        // Without a copy the picture's opacity is unknown, so it is treated as see-through. That
        // costs some painting but cannot leave a hole.
        const ScaledPictureCache::Copy* copy = _scaled.Find(image->resource, place.w, place.h);
        return copy && copy->opaque && place.Contains(area);
    }
    return false;
}

// Keeps at least one pixel each way, so thin rules stay visible: y = 10 and height 0.2 round to
// the same edge, and y1 becomes 11.
PixelRect Renderer::UprightQuadPixels(const Rect& px) {
    const int x0 = Px(px.x), y0 = Px(px.y);
    const int x1 = std::max(x0 + 1, Px(px.x + px.width));
    const int y1 = std::max(y0 + 1, Px(px.y + px.height));
    return {x0, y0, x1 - x0, y1 - y0};
}

// Has no one-pixel minimum, unlike quads: a very thin picture can come out 0 wide or high, and the
// caller must cope with that.
PixelRect Renderer::UprightImagePixels(const Rect& px) {
    const int left = int(std::lround(px.x)), top = int(std::lround(px.y));
    return {left, top, int(std::lround(px.x + px.width)) - left, int(std::lround(px.y + px.height)) - top};
}

// The one way to change the clip while painting, since it updates SDL and _activeClip together.
void Renderer::SetClip(const PixelRect& clip) {
    _activeClip = clip;
    const SDL_Rect r{clip.x, clip.y, clip.w, clip.h};
    SDL_RenderSetClipRect(_renderer, &r);
}

// --- where commands draw ---

PixelRect Renderer::Bounds(const DrawCommand& command, bool& clipSensitive) {
    // Cleared first, because ImageBounds is the only one of the four to set it and the other kinds
    // must report false.
    clipSensitive = false;
    return std::visit(
        [&](const auto& c) -> PixelRect {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, DrawQuad>) return QuadBounds(c);
            if constexpr (std::is_same_v<T, DrawImage>) return ImageBounds(c, clipSensitive);
            if constexpr (std::is_same_v<T, DrawGlyph>) return GlyphBounds(c);
            if constexpr (std::is_same_v<T, DrawLine>) return LineBounds(c);
            return {};
        },
        command);
}

namespace {
// Whole pixels round a rectangle of fractional pixels, with a margin for
// the rasteriser's rounding.
PixelRect Around(float x0, float y0, float x1, float y1, int margin) {
    // Rounds outwards: x from 10.4 to 15.2 with margin 1 gives left 9 and right edge 17, so a
    // width of 8.
    const int left = int(std::floor(x0)) - margin, top = int(std::floor(y0)) - margin;
    return {left, top, int(std::ceil(x1)) + margin - left, int(std::ceil(y1)) + margin - top};
}
// The box round a rectangle turned about centre.
PixelRect AroundTurned(const Rect& px, Vector2 centre, float degrees) {
    // Starting from infinities lets the first corner set all four limits.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (Vector2 p : {Vector2{px.x, px.y}, Vector2{px.x + px.width, px.y}, Vector2{px.x + px.width, px.y + px.height},
                      Vector2{px.x, px.y + px.height}}) {
        const Vector2 q = Rotate(p, centre, degrees);
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    return Around(x0, y0, x1, y1, 2);
}
}  // namespace

PixelRect Renderer::QuadBounds(const DrawQuad& quad) {
    // Repeats the early exits of DrawQuadCommand, so a quad that would draw nothing never becomes
    // an item.
    if (quad.rect.width <= 0 || quad.rect.height <= 0 || quad.color.a <= 0) return {};
    const Rect px = _mapping.ToPixels(quad.rect);
    if (quad.rotation == 0) {
        // The same pixels as UprightQuadPixels, with no margin, because upright quads are filled
        // as whole-pixel rectangles.
        const int x0 = Px(px.x), y0 = Px(px.y);
        return {x0, y0, std::max(1, Px(px.x + px.width) - x0), std::max(1, Px(px.y + px.height) - y0)};
    }
    // The pivot is a fraction of the rectangle's size, so (0.5, 0.5) turns the quad about its
    // middle.
    return AroundTurned(px, {px.x + quad.pivot.x * px.width, px.y + quad.pivot.y * px.height}, quad.rotation);
}

PixelRect Renderer::ImageBounds(const DrawImage& image, bool& clipSensitive) {
    if (image.rect.width <= 0 || image.rect.height <= 0 || image.tint.a <= 0) return {};
    // Loading happens here, during planning. A missing picture gets empty bounds and so no item.
    SDL_Texture* texture = ImageTexture(image.resource);
    if (!texture) return {};
    const Rect px = _mapping.ToPixels(image.rect);
    if (image.rotation != 0) {
        // On a 1920 by 1080 output the limit is about 33 million pixels, for instance 7680 by
        // 4320. DrawImageCommand applies the same limit.
        if (double(px.width) * double(px.height) > 16 * _outputArea) {
            // Turned pictures are drawn whole (in software: a turned copy of
            // their full size); one many times the screen is not worth it.
            ++_stats.skipped;
            return {};
        }
        clipSensitive = true;
        return AroundTurned(px, {px.x + image.pivot.x * px.width, px.y + image.pivot.y * px.height}, image.rotation);
    }
    // Drawn from a copy of its own size (exact), or stretched while drawn.
    const int left = Px(px.x), top = Px(px.y);
    // Rounded by edges as in UprightImagePixels; the two must agree, or the copy requested here
    // would not be found when drawing.
    const int width = Px(px.x + px.width) - left, height = Px(px.y + px.height) - top;
    int textureWidth = 0, textureHeight = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight);
    // A picture shown at its texture's own size needs no copy. For others Get is asked only with a
    // software renderer and sides up to kMaxScaledSide, and DrawImageCommand later looks the copy
    // up with Find.
    if (width != textureWidth || height != textureHeight) {
        // Decided here, before painting, so that a picture changing from
        // stretched to copied counts as a change.
        clipSensitive = !_copyScaled || width > kMaxScaledSide || height > kMaxScaledSide ||
                        !_scaled.Get(image.resource, width, height);
    }
    // The one-pixel margin covers the stretched case, where SDL draws at fractional positions.
    return Around(px.x, px.y, px.x + px.width, px.y + px.height, 1);
}

PixelRect Renderer::GlyphBounds(const DrawGlyph& glyph) {
    if (glyph.color.a <= 0) return {};
    // The size is rounded to whole pixels after scaling, so 12 units at scale 1.5 use the 18-pixel
    // glyph. DrawGlyphCommand must round alike to hit the same cache entry.
    const int pixelSize = Px(glyph.pixelSize * _mapping.scale);
    if (pixelSize < 1 || pixelSize > kMaxGlyphPixels) return {};
    int w = 0, h = 0, bx = 0, by = 0;
    // A glyph with an empty bitmap has no texture; it takes no bounds and draws nothing.
    if (!GlyphTexture(glyph.codepoint, pixelSize, &w, &h, &bx, &by)) return {};
    const Vector2 pen = _mapping.ToPixels(glyph.baseline);
    // bearingY is measured upwards from the baseline to the bitmap's top, hence the minus.
    const int left = Px(pen.x) + bx, top = Px(pen.y) - by;
    if (glyph.style == FontStyle::Regular) return {left, top, w, h};
    // With by = 12 and h = 15 the bottom lies 3 pixels below the baseline, so top and bottom shift
    // in opposite directions; the box below takes in both shifts and the unshifted edges.
    const float topShift = ItalicShear * float(by), bottomShift = ItalicShear * float(by - h);
    return Around(float(left) + std::min({0.0f, topShift, bottomShift}), float(top),
                  float(left + w) + std::max({0.0f, topShift, bottomShift}), float(top + h), 2);
}

PixelRect Renderer::LineBounds(const DrawLine& line) {
    if (line.color.a <= 0 || line.thickness <= 0) return {};
    const Vector2 a = _mapping.ToPixels(line.from), b = _mapping.ToPixels(line.to);
    // Uses the same one-pixel minimum as the drawing. Half the thickness added on every side also
    // holds slanted lines, whose offset along either axis is no larger.
    const float half = std::max(1.0f, line.thickness * _mapping.scale) / 2;
    return Around(std::min(a.x, b.x) - half, std::min(a.y, b.y) - half, std::max(a.x, b.x) + half,
                  std::max(a.y, b.y) + half, 2);
}

// --- quads and lines ---

void Renderer::DrawQuadCommand(const DrawQuad& quad) {
    if (quad.rect.width <= 0 || quad.rect.height <= 0 || quad.color.a <= 0) return;
    SDL_Color color = ToSdl(quad.color);
    const Rect px = _mapping.ToPixels(quad.rect);
    // Capped at half the shorter side: a 100 by 40 pixel quad asking for 30 gets 20, so opposite
    // corners cannot overlap.
    const float radius = std::min({quad.cornerRadius * _mapping.scale, px.width / 2, px.height / 2});

    if (quad.rotation == 0) {
        // Upright: whole-pixel rectangles, so neighbouring quads tile exactly
        // and the software renderer fills spans instead of triangles.
        const PixelRect filled = UprightQuadPixels(px);
        const int x0 = filled.x, y0 = filled.y, x1 = filled.x + filled.w, y1 = filled.y + filled.h;
        // A member vector reused from quad to quad, so its storage is not allocated anew each
        // time.
        std::vector<SDL_Rect>& rects = _scratchRects;
        rects.clear();
        // Capped again after rounding, so the top and bottom bands cannot overlap; a row listed
        // twice would be blended twice when the colour is translucent.
        const int r = std::min(Px(radius), std::min(x1 - x0, y1 - y0) / 2);
        if (r <= 0) {
            rects.push_back({x0, y0, x1 - x0, y1 - y0});
        } else {
            // Rounded: one row per pixel in the top and bottom bands, inset by the arc.
            // Only rows inside the current clip are made (a huge rectangle
            // costs no more than the screen).
            const PixelRect& clip = _activeClip;
            // Measures the arc at the middle of each pixel row. With r = 4, row 0 has dy = 3.5 and
            // inset 4 - 1.94, rounded to 2; row 1 gives 1 and row 3 gives 0.
            auto inset = [r](int row) {
                const float dy = float(r) - (float(row) + 0.5f);
                return Px(float(r) - std::sqrt(std::max(0.0f, float(r) * float(r) - dy * dy)));
            };
            // With y0 = -3, r = 8 and a clip starting at 0, the rows made are 3 to 7.
            const int topFirst = std::max(0, clip.y - y0), topEnd = std::min(r, clip.y + clip.h - y0);
            for (int row = topFirst; row < topEnd; ++row) {
                const int in = inset(row);
                if ((x1 - x0) - 2 * in > 0) rects.push_back({x0 + in, y0 + row, (x1 - x0) - 2 * in, 1});
            }
            // Bottom rows are counted upwards from the last one, so row 0 is y1 - 1 and the same
            // inset function serves as a mirror image.
            const int bottomFirst = std::max(0, y1 - clip.y - clip.h), bottomEnd = std::min(r, y1 - clip.y);
            for (int row = bottomFirst; row < bottomEnd; ++row) {
                const int in = inset(row);
                if ((x1 - x0) - 2 * in > 0) rects.push_back({x0 + in, y1 - 1 - row, (x1 - x0) - 2 * in, 1});
            }
            // The straight middle is a single rectangle, left out when the two bands already meet.
            if (y1 - y0 > 2 * r) rects.push_back({x0, y0 + r, x1 - x0, (y1 - y0) - 2 * r});
        }
        // Opaque fills need no blending (much faster in software).
        if (color.a == 255) {
            SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
            FillOpaque(rects.data(), int(rects.size()), color);
        } else {
            SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
            SDL_RenderFillRects(_renderer, rects.data(), int(rects.size()));
        }
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        return;
    }

    // Here the pivot is turned into an absolute position, because Rotate works in output pixels.
    const Vector2 centre{px.x + quad.pivot.x * px.width, px.y + quad.pivot.y * px.height};
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    // Fan around the rectangle's middle.
    vertices.push_back(Vertex(Rotate({px.x + px.width / 2, px.y + px.height / 2}, centre, quad.rotation), color));
    // Rounding below half a pixel would not show, so four plain corners do.
    if (radius < 0.5f) {
        for (Vector2 p : {Vector2{px.x, px.y}, Vector2{px.x + px.width, px.y}, Vector2{px.x + px.width, px.y + px.height},
                          Vector2{px.x, px.y + px.height}})
            vertices.push_back(Vertex(Rotate(p, centre, quad.rotation), color));
    } else {
        // A radius of 10 pixels gives 5 segments per corner; small corners keep 3, and from just
        // above 30 the count stays at 16.
        const int segments = std::clamp(int(std::ceil(radius / 2)), 3, 16);
        const float pi = std::numbers::pi_v<float>;
        const std::array<Vector2, 4> centres{Vector2{px.x + radius, px.y + radius},
                                             Vector2{px.x + px.width - radius, px.y + radius},
                                             Vector2{px.x + px.width - radius, px.y + px.height - radius},
                                             Vector2{px.x + radius, px.y + px.height - radius}};
        // Corners clockwise on screen: top-left, top-right, bottom-right, bottom-left.
        const std::array<float, 4> startAngles{pi, 1.5f * pi, 0, 0.5f * pi};
        for (size_t corner = 0; corner < 4; ++corner)
            for (int i = 0; i <= segments; ++i) {
                // Both ends of the arc are included, giving segments + 1 points per corner: 5
                // segments make an outline of 24 points. The straight sides come from joining one
                // corner's last point to the next one's first.
                float a = startAngles[corner] + (pi / 2) * float(i) / float(segments);
                Vector2 p{centres[corner].x + radius * std::cos(a), centres[corner].y + radius * std::sin(a)};
                vertices.push_back(Vertex(Rotate(p, centre, quad.rotation), color));
            }
    }
    // Vertex 0 is the middle and not part of the outline. The modulo closes the fan: with 4
    // outline points the last triangle is 0, 4, 1.
    const int outline = int(vertices.size()) - 1;
    for (int i = 0; i < outline; ++i) {
        indices.push_back(0);
        indices.push_back(1 + i);
        indices.push_back(1 + (i + 1) % outline);
    }
    SDL_RenderGeometry(_renderer, nullptr, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
}

void Renderer::DrawLineCommand(const DrawLine& line) {
    if (line.color.a <= 0 || line.thickness <= 0) return;
    const Vector2 a = _mapping.ToPixels(line.from);
    const Vector2 b = _mapping.ToPixels(line.to);
    const float thickness = std::max(1.0f, line.thickness * _mapping.scale);
    SDL_Color color = ToSdl(line.color);
    // A line of zero length also takes this branch and becomes a small block, which keeps the
    // division by length further down away from zero.
    if (a.y == b.y || a.x == b.x) {
        // Underlines and rules: whole pixels, at least one thick.
        int t = std::max(1, Px(thickness));
        SDL_Rect r;
        if (a.y == b.y) {
            int x0 = Px(std::min(a.x, b.x)), x1 = Px(std::max(a.x, b.x));
            // The thickness is centred on the line: y = 20 with thickness 3 starts at Px(18.5) =
            // 19 and fills rows 19 to 21.
            r = {x0, Px(a.y - thickness / 2), std::max(1, x1 - x0), t};
        } else {
            int y0 = Px(std::min(a.y, b.y)), y1 = Px(std::max(a.y, b.y));
            r = {Px(a.x - thickness / 2), y0, t, std::max(1, y1 - y0)};
        }
        SDL_SetRenderDrawBlendMode(_renderer, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
        SDL_RenderFillRect(_renderer, &r);
        // Puts back the mode that the following commands expect.
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        return;
    }
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The line's normal, half the thickness long: direction (30, 40) with thickness 4 gives (-1.6,
    // 1.2). Adding and subtracting it yields the four corners.
    const Vector2 n{-dy / length * thickness / 2, dx / length * thickness / 2};
    std::array<SDL_Vertex, 4> v{Vertex(a + n, color), Vertex(b + n, color), Vertex(b - n, color), Vertex(a - n, color)};
    const std::array<int, 6> indices{0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(_renderer, nullptr, v.data(), 4, indices.data(), 6);
}

// --- pictures ---

SDL_Texture* Renderer::ImageTexture(const std::string& resource) {
    auto it = _images.find(resource);
    // The stored texture may be null. That remembers a failed load, so a missing picture is
    // searched for and logged once, not at every frame.
    if (it != _images.end()) return it->second;
    SDL_Texture* texture = nullptr;
    auto path = Resources::Find(resource, {".png"});
    if (!path) {
        Log::Warning("Renderer: image \"" + resource + "\" not found in the built-in resources; not drawn");
    } else if (SDL_Surface* surface = IMG_Load(path->string().c_str()); !surface) {
        Log::Warning("Renderer: image \"" + resource + "\" cannot be read (" + IMG_GetError() + "); not drawn");
    } else {
        texture = SDL_CreateTextureFromSurface(_renderer, surface);
        SDL_FreeSurface(surface);
        if (!texture) {
            Log::Warning("Renderer: image \"" + resource + "\" cannot be uploaded (" + SDL_GetError() + "); not drawn");
        } else {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            // Linear filtering smooths the pictures that are stretched or turned while drawn.
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        }
    }
    _images.emplace(resource, texture);
    return texture;
}

void Renderer::DrawImageCommand(const DrawImage& image) {
    if (image.rect.width <= 0 || image.rect.height <= 0 || image.tint.a <= 0) return;
    SDL_Texture* texture = ImageTexture(image.resource);
    if (!texture) return;
    const Rect px = _mapping.ToPixels(image.rect);
    // The same limit as in ImageBounds; change both together.
    if (image.rotation != 0 && double(px.width) * double(px.height) > 16 * _outputArea) return;
    SDL_Color tint = ToSdl(image.tint);
    // The tint is state held by the shared texture, so it is set before each use, or the last
    // user's tint would carry over.
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    SDL_FRect dst{px.x, px.y, px.width, px.height};
    if (image.rotation == 0) {
        // Upright pictures: copied from a copy scaled once to their pixel size.
        const PixelRect place = UprightImagePixels(px);
        const int left = place.x, top = place.y, width = place.w, height = place.h;
        int textureWidth = 0, textureHeight = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight);
        // Mirrors the conditions under which ImageBounds asks for a copy. A picture at its
        // texture's own size falls through to the plain copy below.
        if (width > 0 && height > 0 && width <= kMaxScaledSide && height <= kMaxScaledSide &&
            (width != textureWidth || height != textureHeight)) {
            const ScaledPictureCache::Copy* copy = _scaled.Find(image.resource, width, height);
            // The direct path needs both a writable target and a copy in a matching format;
            // otherwise the copy is drawn as a texture.
            if (copy && _paintTarget && CanBlendWith(copy->pixels)) {
                DrawCopyPixels(*copy, left, top, {tint.r, tint.g, tint.b, tint.a});
                return;
            }
            if (SDL_Texture* copyTexture = copy ? _scaled.Texture(*copy) : nullptr) {
                // Blending can be dropped only if the copy has no see-through pixels and the tint
                // does not fade it.
                const bool opaque = copy->opaque && tint.a == 255;
                SDL_SetTextureBlendMode(copyTexture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_SetTextureColorMod(copyTexture, tint.r, tint.g, tint.b);
                SDL_SetTextureAlphaMod(copyTexture, tint.a);
                // No ink rectangles means that the copy is drawn whole.
                if (copy->ink.empty()) {
                    const SDL_Rect target{left, top, width, height};
                    SDL_RenderCopy(_renderer, copyTexture, nullptr, &target);
                    return;
                }
                // Ink rectangles are in the copy's own pixels, so left and top are added for the
                // target; the parts of the copy outside them are not drawn.
                for (const PixelRect& ink : copy->ink) {
                    if (ink.Empty()) continue;
                    const SDL_Rect source{ink.x, ink.y, ink.w, ink.h}, target{left + ink.x, top + ink.y, ink.w, ink.h};
                    if (PixelRect{target.x, target.y, target.w, target.h}.Intersects(_activeClip))
                        SDL_RenderCopy(_renderer, copyTexture, &source, &target);
                }
                return;
            }
        }
        // Reached when there is no usable copy or none is needed; the texture is drawn at its
        // fractional position.
        SDL_RenderCopyF(_renderer, texture, nullptr, &dst);
    } else {
        // SDL wants the centre relative to the destination's corner, whereas the bounds and quad
        // code use absolute positions.
        SDL_FPoint centre{image.pivot.x * px.width, image.pivot.y * px.height};
        // SDL turns clockwise; the draw list's rotation is counter-clockwise.
        SDL_RenderCopyExF(_renderer, texture, nullptr, &dst, -double(image.rotation), &centre, SDL_FLIP_NONE);
    }
}

// Blends a scaled copy straight into the target surface, after what SDL
// still holds queued, so the order of drawing is kept.
void Renderer::DrawCopyPixels(const ScaledPictureCache::Copy& copy, int left, int top, PixelTint pixelTint) {
    // One flush is enough for all the ink rectangles, as nothing is queued between them.
    SDL_RenderFlush(_renderer);
    const SDL_Surface& pixels = *copy.pixels;
    if (copy.ink.empty()) {
        BlendPixels(pixels, {0, 0, pixels.w, pixels.h}, *_paintTarget, left, top, pixelTint, _activeClip, copy.opaque);
        return;
    }
    // Passes false for `opaque`, so these parts are blended by their own alpha.
    for (const PixelRect& ink : copy.ink)
        BlendPixels(pixels, ink, *_paintTarget, left + ink.x, top + ink.y, pixelTint, _activeClip, false);
}

// --- glyphs ---

SDL_Texture* Renderer::GlyphTexture(char32_t codepoint, int pixelSize, int* width, int* height, int* bearingX,
                                    int* bearingY) {
    // Codepoint above, size in the low 16 bits: 65 at 18 pixels gives 65 * 65536 + 18 = 4259858. A
    // size of 65536 or more would run into the codepoint, which the callers' kMaxGlyphPixels check
    // prevents.
    const uint64_t key = (uint64_t(codepoint) << 16) | uint64_t(pixelSize);
    auto it = _glyphs.find(key);
    if (it == _glyphs.end()) {
        // Textures handed out earlier are destroyed here, so a caller must not hold one across
        // another call. Planning keeps only the measurements, and painting asks again.
        if (_glyphs.size() >= kMaxCachedGlyphs) {
            // Many sizes (a window resized a lot): start the cache afresh.
            for (auto& [k, g] : _glyphs)
                if (g.texture) SDL_DestroyTexture(g.texture);
            _glyphs.clear();
        }
        GlyphEntry entry;
        const GlyphBitmap& bitmap = _font->Rasterize(codepoint, pixelSize);
        entry.width = bitmap.width;
        entry.height = bitmap.height;
        entry.bearingX = bitmap.bearingX;
        entry.bearingY = bitmap.bearingY;
        // An empty bitmap is still cached, with a null texture, so it is not rasterised again.
        if (bitmap.width > 0 && bitmap.height > 0) {
            std::vector<uint32_t> pixels(bitmap.alpha.size());
            // White pixels with the coverage as alpha, so a coverage of 128 becomes 0x80FFFFFF.
            // The text colour can then be multiplied in, and one texture serves every colour.
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (uint32_t(bitmap.alpha[i]) << 24) | 0x00FFFFFFu;
            entry.texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                              bitmap.width, bitmap.height);
            if (entry.texture) {
                SDL_UpdateTexture(entry.texture, nullptr, pixels.data(), bitmap.width * 4);
                SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
                // Upright glyphs are drawn pixel for pixel, so filtering could only blur them.
                SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeNearest);
            }
        }
        it = _glyphs.emplace(key, entry).first;
    }
    *width = it->second.width;
    *height = it->second.height;
    *bearingX = it->second.bearingX;
    *bearingY = it->second.bearingY;
    // Null for an empty glyph or a failed texture; the measurements are filled in either way.
    return it->second.texture;
}

void Renderer::DrawGlyphCommand(const DrawGlyph& glyph) {
    if (glyph.color.a <= 0) return;
    const int pixelSize = Px(glyph.pixelSize * _mapping.scale);
    // The same limits as in GlyphBounds, which also keep the cache key valid.
    if (pixelSize < 1 || pixelSize > kMaxGlyphPixels) return;
    int w = 0, h = 0, bx = 0, by = 0;
    SDL_Texture* texture = GlyphTexture(glyph.codepoint, pixelSize, &w, &h, &bx, &by);
    if (!texture) return;
    // The pen sits on whole pixels, so every glyph keeps its hinted crispness.
    const Vector2 pen = _mapping.ToPixels(glyph.baseline);
    const int penX = Px(pen.x), penY = Px(pen.y);
    // Must place the glyph as GlyphBounds does, or it would draw outside its planned area.
    const int left = penX + bx, top = penY - by;
    SDL_Color color = ToSdl(glyph.color);
    if (glyph.style == FontStyle::Regular) {
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, color.a);
        SDL_Rect dst{left, top, w, h};
        SDL_RenderCopy(_renderer, texture, nullptr, &dst);
        return;
    }
    // Italic: slant about the baseline; each row moves right by its height above it.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    // The slanted glyph takes its colour from the vertices. Modulation left on the shared texture
    // by an upright draw would tint it a second time, so it is reset to neutral.
    SDL_SetTextureAlphaMod(texture, 255);
    const float topShift = ItalicShear * float(by);
    // Negative when the glyph reaches below the baseline, so that part moves the opposite way and
    // the baseline itself stays put.
    const float bottomShift = ItalicShear * float(by - h);
    std::array<SDL_Vertex, 4> v{
        Vertex({float(left) + topShift, float(top)}, color, {0, 0}),
        Vertex({float(left + w) + topShift, float(top)}, color, {1, 0}),
        Vertex({float(left + w) + bottomShift, float(top + h)}, color, {1, 1}),
        Vertex({float(left) + bottomShift, float(top + h)}, color, {0, 1}),
    };
    const std::array<int, 6> indices{0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(_renderer, texture, v.data(), 4, indices.data(), 6);
}

}  // namespace Vell::Engine
