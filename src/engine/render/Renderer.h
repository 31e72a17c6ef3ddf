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

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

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

    // The mapping for the output's current size in pixels.
    CanvasMapping Mapping() const;
    Vector2 CanvasSize() const { return _canvasSize; }

    void SetBarColor(Color color) { _barColor = color; }
    void SetBackgroundColor(Color color) { _backgroundColor = color; }

    // Forgets every cached texture (after a render device reset, or when the
    // built-in resources changed). Missing pictures are looked up again.
    void DropCaches();

    SDL_Renderer* Sdl() const { return _renderer; }

    struct FrameStats {
        int quads = 0, images = 0, glyphs = 0, lines = 0, skipped = 0;
    };
    const FrameStats& LastFrame() const { return _stats; }

private:
    struct ClipState {
        int x = 0, y = 0, w = 0, h = 0;
    };
    void DrawQuadCommand(const DrawQuad& quad);
    void DrawImageCommand(const DrawImage& image);
    void DrawGlyphCommand(const DrawGlyph& glyph);
    void DrawLineCommand(const DrawLine& line);
    void PushClipRect(const Rect& rect);
    void PopClipRect();
    void ApplyClip();
    SDL_Texture* ImageTexture(const std::string& resource);
    // The picture scaled once to an output size in whole pixels (upright
    // pictures are drawn from this copy, so a frame costs a plain copy).
    SDL_Texture* ScaledImageTexture(const std::string& resource, int width, int height);
    SDL_Texture* GlyphTexture(char32_t codepoint, int pixelSize, int* width, int* height, int* bearingX,
                              int* bearingY);

    SDL_Renderer* _renderer;
    Vector2 _canvasSize;
    Font* _font;
    Color _barColor = Color::Black();
    Color _backgroundColor = Color::Black();
    CanvasMapping _mapping;
    double _outputArea = 0;
    std::vector<ClipState> _clips;
    int _ignoredPops = 0;
    bool _reportedUnbalanced = false;
    bool _reportedInsane = false;
    FrameStats _stats;

    struct GlyphEntry {
        SDL_Texture* texture = nullptr;  // null for glyphs without ink
        int width = 0, height = 0, bearingX = 0, bearingY = 0;
    };
    std::unordered_map<std::string, SDL_Texture*> _images;  // null: missing (reported once)
    struct ScaledImage {
        SDL_Texture* texture = nullptr;
        bool opaque = false;  // every pixel opaque: drawn without blending at full alpha
    };
    std::unordered_map<std::string, ScaledImage> _scaledImages;  // "resource@WxH"
    // Sizes asked for once: a copy is made only for a size asked for again,
    // so pictures whose size changes every frame (pulsing rings) make none.
    std::unordered_map<std::string, int> _scaledSeen;
    static constexpr size_t kMaxScaledImages = 96;
    std::unordered_map<uint64_t, GlyphEntry> _glyphs;
    std::vector<SDL_Rect> _scratchRects;
};

}  // namespace Vell::Engine
