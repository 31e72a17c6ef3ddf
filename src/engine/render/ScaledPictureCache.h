#pragma once
// Copies of pictures scaled to the whole-pixel sizes they are drawn at. In
// software a stretched, blended picture costs a filtered resample of every
// pixel each frame; its copy costs that once and a plain blit after. Pulsing
// or growing pictures come back to the same sizes, so each size is made
// once. Copies and the decoded pictures they are made from are kept within
// byte budgets, the least recently used going first (never one used in the
// current frame). Main thread only.
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/PixelRect.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace Vell::Engine {

class ScaledPictureCache {
public:
    struct Copy {
        SDL_Surface* pixels = nullptr;   // ARGB8888; null: none (draw the picture stretched)
        SDL_Texture* texture = nullptr;  // made from pixels when first asked for (Texture)
        bool opaque = false;             // every pixel opaque: no blending needed at full alpha
        // Where a mostly transparent copy (a ring, an outline) has ink, as
        // runs within bands of rows; blended, the rest would leave every
        // pixel as it was. Empty: the whole copy.
        std::vector<PixelRect> ink;
    };

    explicit ScaledPictureCache(SDL_Renderer* renderer, size_t copyBudgetBytes = 48u << 20,
                                size_t sourceBudgetBytes = 32u << 20);
    ~ScaledPictureCache();
    ScaledPictureCache(const ScaledPictureCache&) = delete;
    ScaledPictureCache& operator=(const ScaledPictureCache&) = delete;

    // Starts a frame: copies used from now on are kept through it.
    void BeginFrame() { ++_frame; }
    // The copy of the picture at width x height, made now when missing;
    // null when none can be made. Valid until the next Get or Clear.
    const Copy* Get(const std::string& resource, int width, int height);
    // The copy if it exists; never makes one.
    const Copy* Find(const std::string& resource, int width, int height) const;
    // The copy as a texture of the renderer, made now when missing; null
    // when it cannot be made.
    SDL_Texture* Texture(const Copy& copy);
    void Clear();

    size_t CopyBytes() const { return _copyBytes; }
    size_t Copies() const { return _copies.size(); }

private:
    struct Entry {
        Copy copy;
        size_t bytes = 0;  // the pixels, and the texture once made
        uint64_t lastFrame = 0;
        std::list<std::string>::iterator order;
    };
    struct Source {
        SDL_Surface* surface = nullptr;  // ARGB8888; null: unreadable
        size_t bytes = 0;
        std::list<std::string>::iterator order;
    };
    SDL_Surface* SourceFor(const std::string& resource);
    bool MakeRoom(size_t bytes);
    static void Free(Copy& copy);
    void TrimSources();

    SDL_Renderer* _renderer;
    size_t _copyBudget, _sourceBudget;
    uint64_t _frame = 0;
    std::unordered_map<std::string, Entry> _copies;  // "resource@WxH"
    std::list<std::string> _copyOrder;                // most recently used first
    size_t _copyBytes = 0;
    std::unordered_map<std::string, Source> _sources;
    std::list<std::string> _sourceOrder;
    size_t _sourceBytes = 0;
};

}  // namespace Vell::Engine
