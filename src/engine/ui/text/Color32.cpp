/*
 * Converts colours to and from hex text, two digits per channel in the order red, green, blue,
 * alpha.
 */
#include "engine/ui/text/Color32.h"

namespace Vell::Engine {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Color32> Color32::FromHex(std::string_view hex) {
    if (hex.empty() || hex[0] != '#') return std::nullopt;
    hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha starts at 255 and keeps that value when only six digits are given.
    uint8_t channels[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = HexDigit(hex[i]);
        int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // "80" gives 8 * 16 + 0 = 128; ToHex splits 128 back into 8 and 0.
        channels[i / 2] = static_cast<uint8_t>(high * 16 + low);
    }
    return Color32{channels[0], channels[1], channels[2], channels[3]};
}

std::string Color32::ToHex() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "#";
    for (uint8_t channel : {r, g, b, a}) {
        out += kDigits[channel >> 4];
        out += kDigits[channel & 0xF];
    }
    return out;
}

}  // namespace Vell::Engine
