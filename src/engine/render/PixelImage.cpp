/*
 * Moves pictures between SDL surfaces, image files and a packed RGBA byte vector, and measures how
 * far two pictures differ. Load decodes through SDL_image and then FromSurface; SavePng goes the
 * other way by wrapping the vector in a surface. Failures come back as an empty image, nullopt or
 * false, and each function frees the surfaces it creates.
 */
#include "engine/render/PixelImage.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "engine/log/Log.h"

namespace Vell::Engine {

Rgba8 PixelImage::At(int x, int y) const {
    // Positions outside the picture read as transparent black, so callers need no bounds check of
    // their own.
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

PixelImage PixelImage::FromSurface(SDL_Surface* surface) {
    PixelImage image;
    if (!surface) return image;
    // RGBA32 means the byte order r, g, b, a on any machine, which At relies on. The caller's
    // surface is left alone and remains the caller's to free.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!converted) return image;
    image.width = converted->w;
    image.height = converted->h;
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    for (int y = 0; y < image.height; ++y) {
        // A surface row may be padded beyond width * 4 bytes while rgba has no padding, hence the
        // copy row by row.
        const auto* row = static_cast<const uint8_t*>(converted->pixels) + size_t(y) * size_t(converted->pitch);
        std::copy(row, row + size_t(image.width) * 4, image.rgba.begin() + size_t(y) * size_t(image.width) * 4);
    }
    SDL_FreeSurface(converted);
    return image;
}

std::optional<PixelImage> PixelImage::Load(const std::filesystem::path& path) {
    SDL_Surface* surface = IMG_Load(path.string().c_str());
    if (!surface) {
        Log::Warning("Image: cannot read " + path.string() + ": " + IMG_GetError());
        return std::nullopt;
    }
    PixelImage image = FromSurface(surface);
    SDL_FreeSurface(surface);
    // FromSurface reports a failed conversion as an empty image, which becomes nullopt here.
    if (image.Empty()) return std::nullopt;
    return image;
}

bool PixelImage::SavePng(const std::filesystem::path& path) const {
    if (Empty()) {
        Log::Error("Screenshot: nothing to write to " + path.string());
        return false;
    }
    // The surface borrows the vector's bytes instead of copying them, so rgba must stay unchanged
    // until the surface is freed; freeing it does not free the bytes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Error(std::string("Screenshot: ") + SDL_GetError());
        return false;
    }
    // The temporary file sits beside the target, shot.png.tmp for shot.png, so the rename stays in
    // one directory and a failed write leaves an existing picture intact.
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    bool ok = IMG_SavePNG(surface, temporary.string().c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!ok) {
        Log::Error("Screenshot: cannot write " + path.string() + ": " + IMG_GetError());
        // The error_code overload keeps a failed clean-up from throwing; the write error is
        // already logged.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        Log::Error("Screenshot: cannot write " + path.string() + ": " + ec.message());
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

ImageDifference Compare(const PixelImage& a, const PixelImage& b, int channelThreshold) {
    ImageDifference d;
    d.pixelCount = long(std::max(a.width * a.height, b.width * b.height));
    d.sameSize = a.width == b.width && a.height == b.height && !a.Empty();
    // Two empty images also end here: they count as different, with a largest difference of 255
    // but zero pixels.
    if (!d.sameSize) {
        d.pixelsOverThreshold = d.pixelCount;
        d.largestChannelDifference = 255;
        return d;
    }
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        // Judged per pixel by its worst channel, alpha included, so a pixel off in three channels
        // counts once. A difference equal to the threshold is still accepted.
        int worst = 0;
        for (size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        d.largestChannelDifference = std::max(d.largestChannelDifference, worst);
        if (worst > channelThreshold) ++d.pixelsOverThreshold;
    }
    return d;
}

}  // namespace Vell::Engine
