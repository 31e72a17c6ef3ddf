#pragma once
// An 8-bit-per-channel colour, the form vertex colours of rich text are kept in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Vell::Engine {

struct Color32 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Color32&, const Color32&) = default;

    // "#RRGGBB" (alpha FF) or "#RRGGBBAA"; nullopt for anything else.
    static std::optional<Color32> FromHex(std::string_view hex);
    // "#RRGGBBAA".
    std::string ToHex() const;
};

}  // namespace Vell::Engine
