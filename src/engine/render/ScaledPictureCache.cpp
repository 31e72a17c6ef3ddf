/*
 * Produces copies of PNG pictures stretched to an exact pixel size, and keeps them under a byte
 * budget so the stretch isn't repeated each frame. Get looks a copy up by resource and size; on a
 * miss it makes room, has SourceFor decode the picture or reuse a decoded one, and stretches that
 * into a new surface. Texture later turns a copy into an SDL texture when one is asked for. Copies
 * and decoded sources each have their own map, recency list and byte count, which must change
 * together. Copies used in the current frame are not evicted to make room.
 */
#include "engine/render/ScaledPictureCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>

#include "engine/storage/Resources.h"

namespace Vell::Engine {

namespace {

// The size is part of the key, so one picture can have several copies side by side: "panel" at 200
// by 80 becomes "panel@200x80".
std::string KeyOf(const std::string& resource, int width, int height) {
    return resource + "@" + std::to_string(width) + "x" + std::to_string(height);
}

// Expects 32-bit ARGB8888 pixels, where alpha is the top byte: 0xFF102030 is opaque, 0x80102030 is
// not.
bool AllOpaque(SDL_Surface* surface) {
    SDL_LockSurface(surface);
    bool opaque = true;
    for (int y = 0; y < surface->h && opaque; ++y) {
        // The pitch is in bytes and may include padding, so the row is found with byte arithmetic
        // before the cast to pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            if ((row[x] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
        }
    }
    SDL_UnlockSurface(surface);
    return opaque;
}

// Where the surface has ink: for each band of rows, the runs of columns in
// which any pixel is not fully transparent (gaps narrower than a few pixels
// are bridged: each run is a blit of its own). Empty when skipping the rest
// would save little.
std::vector<PixelRect> InkRuns(SDL_Surface* surface) {
    constexpr int kBand = 8, kBridge = 16;
    std::vector<PixelRect> runs;
    std::vector<bool> inked(size_t(surface->w));
    long long inkedArea = 0;
    SDL_LockSurface(surface);
    for (int top = 0; top < surface->h; top += kBand) {
        const int bottom = std::min(surface->h, top + kBand);
        std::fill(inked.begin(), inked.end(), false);
        for (int y = top; y < bottom; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < surface->w; ++x)
                if (row[x] >> 24) inked[size_t(x)] = true;
        }
        for (int x = 0; x < surface->w;) {
            if (!inked[size_t(x)]) {
                ++x;
                continue;
            }
            const int first = x;
            int last = x;
            // Looks ahead past transparent columns until the distance from the last inked one
            // exceeds kBridge. With ink in columns 0 to 3, ink in column 19 (distance 16) joins
            // the run, giving width 20; ink in column 20 starts a run of its own.
            while (x < surface->w && x - last <= kBridge) {
                if (inked[size_t(x)]) last = x;
                ++x;
            }
            runs.push_back({first, top, last + 1 - first, bottom - top});
            inkedArea += runs.back().Area();
            // Go back to just after the run, since the look-ahead has moved x beyond its last
            // inked column.
            x = last + 1;
        }
    }
    SDL_UnlockSurface(surface);
    if (double(inkedArea) > 0.75 * double(surface->w) * double(surface->h)) return {};
    // An empty list already means "draw the whole picture", so a fully transparent one is marked
    // by a single run of zero size.
    if (runs.empty()) runs.push_back({0, 0, 0, 0});  // nothing to draw at all
    return runs;
}

}  // namespace

ScaledPictureCache::ScaledPictureCache(SDL_Renderer* renderer, size_t copyBudgetBytes, size_t sourceBudgetBytes)
    : _renderer(renderer), _copyBudget(copyBudgetBytes), _sourceBudget(sourceBudgetBytes) {}

ScaledPictureCache::~ScaledPictureCache() { Clear(); }

void ScaledPictureCache::Free(Copy& copy) {
    if (copy.texture) SDL_DestroyTexture(copy.texture);
    if (copy.pixels) SDL_FreeSurface(copy.pixels);
    copy.texture = nullptr;
    copy.pixels = nullptr;
}

// Pointers handed out by Get and Find are invalid after this. Textures are destroyed here too, so
// the SDL renderer must still exist.
void ScaledPictureCache::Clear() {
    for (auto& [key, entry] : _copies) Free(entry.copy);
    _copies.clear();
    _copyOrder.clear();
    _copyBytes = 0;
    for (auto& [key, source] : _sources)
        if (source.surface) SDL_FreeSurface(source.surface);
    _sources.clear();
    _sourceOrder.clear();
    _sourceBytes = 0;
}

// Leaves the recency order and last-used frame alone, so unlike Get it doesn't protect the copy
// from eviction. A remembered failure gives null, as does an unknown key.
const ScaledPictureCache::Copy* ScaledPictureCache::Find(const std::string& resource, int width, int height) const {
    auto it = _copies.find(KeyOf(resource, width, height));
    return it == _copies.end() || !it->second.copy.pixels ? nullptr : &it->second.copy;
}

SDL_Texture* ScaledPictureCache::Texture(const Copy& copy) {
    if (copy.texture || !copy.pixels || !_renderer) return copy.texture;
    // The caller holds a const reference, so the matching entry is found by address to store the
    // texture and correct its byte count.
    for (auto& [key, entry] : _copies) {
        if (&entry.copy != &copy) continue;
        entry.copy.texture = SDL_CreateTextureFromSurface(_renderer, entry.copy.pixels);
        if (entry.copy.texture) {
            SDL_SetTextureBlendMode(entry.copy.texture, SDL_BLENDMODE_BLEND);
            const size_t bytes = size_t(copy.pixels->w) * size_t(copy.pixels->h) * 4;
            // The texture counts on top of the surface: a 200 by 100 copy grows from 80,000 to
            // 160,000 bytes, and eviction subtracts the whole sum.
            entry.bytes += bytes;
            _copyBytes += bytes;
        }
        return entry.copy.texture;
    }
    return nullptr;
}

const ScaledPictureCache::Copy* ScaledPictureCache::Get(const std::string& resource, int width, int height) {
    if (!_renderer || width <= 0 || height <= 0) return nullptr;
    const std::string key = KeyOf(resource, width, height);
    if (auto it = _copies.find(key); it != _copies.end()) {
        it->second.lastFrame = _frame;
        // Splicing moves the list node without invalidating the iterator stored in the entry.
        _copyOrder.splice(_copyOrder.begin(), _copyOrder, it->second.order);
        return it->second.copy.pixels ? &it->second.copy : nullptr;
    }
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // One copy may take at most a quarter of the budget: with 64 MiB, 2048 by 2048 (16 MiB) still
    // passes. A refusal here isn't remembered, so a later call can succeed once older copies can
    // be evicted.
    if (bytes > _copyBudget / 4 || !MakeRoom(bytes)) return nullptr;
    Entry entry;
    entry.lastFrame = _frame;
    if (SDL_Surface* source = SourceFor(resource)) {
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        // The stretch needs both surfaces in the same 32-bit format, which is why sources are
        // converted to ARGB8888 on loading.
        if (target && SDL_SoftStretchLinear(source, nullptr, target, nullptr) == 0) {
            entry.copy.opaque = AllOpaque(target);
            if (!entry.copy.opaque) entry.copy.ink = InkRuns(target);
            entry.copy.pixels = target;
            entry.bytes = bytes;
        } else if (target) {
            SDL_FreeSurface(target);
        }
    }
    // A failure is kept too: the picture is drawn stretched instead, without
    // trying again every frame.
    _copyOrder.push_front(key);
    entry.order = _copyOrder.begin();
    _copyBytes += entry.bytes;
    const Copy& copy = _copies.emplace(key, std::move(entry)).first->second.copy;
    return copy.pixels ? &copy : nullptr;
}

// Evicts from the least recently used end. If that entry was used this frame, so were all those
// ahead of it, and the loop can stop.
bool ScaledPictureCache::MakeRoom(size_t bytes) {
    while (_copyBytes + bytes > _copyBudget && !_copyOrder.empty()) {
        auto it = _copies.find(_copyOrder.back());
        if (it->second.lastFrame == _frame) return false;  // everything left is in use this frame
        Free(it->second.copy);
        _copyBytes -= it->second.bytes;
        _copies.erase(it);
        _copyOrder.pop_back();
    }
    return _copyBytes + bytes <= _copyBudget;
}

// The cache keeps ownership of the returned surface, and a later call for another picture may free
// it. Null means the picture is missing or couldn't be decoded; that result is cached as well,
// with zero bytes.
SDL_Surface* ScaledPictureCache::SourceFor(const std::string& resource) {
    if (auto it = _sources.find(resource); it != _sources.end()) {
        _sourceOrder.splice(_sourceOrder.begin(), _sourceOrder, it->second.order);
        return it->second.surface;
    }
    Source source;
    auto path = Resources::Find(resource, {".png"});
    if (SDL_Surface* loaded = path ? IMG_Load(path->string().c_str()) : nullptr) {
        source.surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
    }
    if (source.surface) source.bytes = size_t(source.surface->h) * size_t(source.surface->pitch);
    _sourceOrder.push_front(resource);
    source.order = _sourceOrder.begin();
    _sourceBytes += source.bytes;
    SDL_Surface* surface = _sources.emplace(resource, source).first->second.surface;
    // Trimming comes after the new source is at the front of the list, so the surface about to be
    // returned survives.
    TrimSources();
    return surface;
}

// Keeps the most recently used decoded picture even when it alone is over budget.
void ScaledPictureCache::TrimSources() {
    while (_sourceBytes > _sourceBudget && _sourceOrder.size() > 1) {
        auto it = _sources.find(_sourceOrder.back());
        if (it->second.surface) SDL_FreeSurface(it->second.surface);
        _sourceBytes -= it->second.bytes;
        _sources.erase(it);
        _sourceOrder.pop_back();
    }
}

}  // namespace Vell::Engine
