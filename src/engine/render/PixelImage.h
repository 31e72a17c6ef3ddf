#pragma once
// A frame or picture in memory as 8-bit RGBA, row after row, and its PNG form.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

struct SDL_Surface;

namespace Vell::Engine {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4

    bool Empty() const { return width <= 0 || height <= 0; }
    Rgba8 At(int x, int y) const;

    // Copies any SDL surface (converted to RGBA).
    static PixelImage FromSurface(SDL_Surface* surface);
    // Reads a PNG (or any format SDL_image knows); nullopt when unreadable (logged).
    static std::optional<PixelImage> Load(const std::filesystem::path& path);
    // Writes a PNG atomically (temporary file, then rename). False on failure (logged).
    bool SavePng(const std::filesystem::path& path) const;
};

// How far two images differ: pixels whose largest channel difference exceeds
// the threshold, and the largest difference seen. Images of different sizes
// differ everywhere.
struct ImageDifference {
    bool sameSize = false;
    int largestChannelDifference = 0;
    long pixelsOverThreshold = 0;
    long pixelCount = 0;
};
ImageDifference Compare(const PixelImage& a, const PixelImage& b, int channelThreshold);

}  // namespace Vell::Engine
