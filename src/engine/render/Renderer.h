#pragma once
// Draws a DrawList with an SDL_Renderer (a window's, or a software renderer
// on a surface). Canvas units are mapped to the output's pixels by
// CanvasMapping; glyphs are rasterised at the scaled pixel size so text stays
// sharp at any window size. Textures (pictures by resource path, glyphs by
// code point and pixel size) are cached until DropCaches or destruction.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Types.h"
#include "engine/render/CanvasMapping.h"
#include "engine/render/DrawList.h"
#include "engine/render/FrameDamage.h"
#include "engine/render/PixelBlend.h"
#include "engine/render/ScaledPictureCache.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_Surface;
struct SDL_Color;

namespace Vell::Engine {

class Font;

// Horizontal shift per pixel of height used to slant italic glyphs (about 12 degrees).
inline constexpr float ItalicShear = 0.21f;

class Renderer {
public:
    // Does not own the SDL renderer; it must outlive this object.
    explicit Renderer(SDL_Renderer* renderer, Vector2 canvasSize = CanvasReferenceSize, Font* font = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the whole output to the bar colour and the canvas area to the
    // background colour, then draws the commands back to front, clipped to
    // the canvas. Unbalanced PopClip commands are ignored; clips still open
    // at the end are closed.
    void Render(const DrawList& list);
    // The same picture, for an output that still holds the frame this
    // renderer drew last: only the pixels whose commands changed are
    // painted again. False when nothing changed (nothing was painted).
    bool RenderChanges(const DrawList& list);

    // The frame last drawn (its draw list), and the output pixels painted
    // by the last Render or RenderChanges.
    const DrawList& LastDrawn() const { return _frame; }
    const std::vector<PixelRect>& PaintedAreas() const { return _paintedAreas; }

    // The mapping for the output's current size in pixels.
    CanvasMapping Mapping() const;
    Vector2 CanvasSize() const { return _canvasSize; }

    void SetBarColor(Color color) { _barColor = color; }
    void SetBackgroundColor(Color color) { _backgroundColor = color; }

    // Forgets every cached texture (after a render device reset, or when the
    // built-in resources changed). Missing pictures are looked up again.
    void DropCaches();

    SDL_Renderer* Sdl() const { return _renderer; }
    // The surface a software renderer made with SDL_CreateSoftwareRenderer
    // draws on (a window's software renderer is found by itself): pictures
    // from scaled copies are then blended straight into it.
    void SetPixelTarget(SDL_Surface* surface) { _pixelTarget = surface; }

    struct FrameStats {
        int quads = 0, images = 0, glyphs = 0, lines = 0, skipped = 0;
        long long paintedPixels = 0;  // output pixels painted again for the frame
    };
    const FrameStats& LastFrame() const { return _stats; }

private:
    // Works out the frame's items (what each command draws, where, under
    // which clip) into _items, and the frame's counts.
    void Plan(const DrawList& list);
    PixelRect Bounds(const DrawCommand& command, bool& clipSensitive);
    PixelRect QuadBounds(const DrawQuad& quad);
    PixelRect ImageBounds(const DrawImage& image, bool& clipSensitive);
    PixelRect GlyphBounds(const DrawGlyph& glyph);
    PixelRect LineBounds(const DrawLine& line);
    // Paints the planned items of list over area, from the bar and
    // background colours up.
    void Paint(const DrawList& list, const PixelRect& area);
    void PaintWhole(const DrawList& list);
    // Keeps the frame just painted for the next RenderChanges.
    void Remember(const DrawList& list);
    void DrawQuadCommand(const DrawQuad& quad);
    void DrawImageCommand(const DrawImage& image);
    void DrawCopyPixels(const ScaledPictureCache::Copy& copy, int left, int top, PixelTint tint);
    void DrawGlyphCommand(const DrawGlyph& glyph);
    void DrawLineCommand(const DrawLine& line);
    void SetClip(const PixelRect& clip);
    void FillOpaque(const SDL_Rect* rects, int count, SDL_Color color);
    bool HidesArea(const PaintItem& item, const DrawCommand& command, const PixelRect& area);
    // The whole pixels an upright quad fills and an upright picture covers.
    static PixelRect UprightQuadPixels(const Rect& px);
    static PixelRect UprightImagePixels(const Rect& px);
    // The software renderer's target surface when pictures can be blended
    // into it directly; null otherwise.
    SDL_Surface* FindPixelTarget() const;
    SDL_Texture* ImageTexture(const std::string& resource);
    SDL_Texture* GlyphTexture(char32_t codepoint, int pixelSize, int* width, int* height, int* bearingX,
                              int* bearingY);

    SDL_Renderer* _renderer;
    Vector2 _canvasSize;
    Font* _font;
    Color _barColor = Color::Black();
    Color _backgroundColor = Color::Black();
    CanvasMapping _mapping;
    double _outputArea = 0;
    PixelRect _output;
    PixelRect _canvasArea;
    PixelRect _activeClip;
    std::vector<PixelRect> _clips;
    std::vector<PaintItem> _items;
    std::vector<PixelRect> _paintedAreas;
    // The frame last painted, while the output holds it.
    bool _haveFrame = false;
    DrawList _frame;
    std::vector<PaintItem> _frameItems;
    CanvasMapping _frameMapping;
    PixelRect _frameOutput;
    Color _frameBar, _frameBackground;
    bool _reportedUnbalanced = false;
    bool _reportedInsane = false;
    FrameStats _stats;

    struct GlyphEntry {
        SDL_Texture* texture = nullptr;  // null for glyphs without ink
        int width = 0, height = 0, bearingX = 0, bearingY = 0;
    };
    std::unordered_map<std::string, SDL_Texture*> _images;  // null: missing (reported once)
    // Upright pictures drawn at another size than their own are drawn from
    // copies at that size (software renderers only).
    ScaledPictureCache _scaled;
    bool _copyScaled = false;
    SDL_Surface* _pixelTarget = nullptr;  // given by the owner of the surface
    SDL_Surface* _paintTarget = nullptr;  // found for the painting under way
    std::unordered_map<uint64_t, GlyphEntry> _glyphs;
    std::vector<SDL_Rect> _scratchRects;
};

}  // namespace Vell::Engine
