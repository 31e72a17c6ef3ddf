#pragma once
// Small text helpers of the audio service.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace Vell::Controllers {

inline bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Shortest decimal form of a float ("3.99", "2", "0.5").
inline std::string FormatSeconds(float seconds) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    return std::string(buffer, result.ptr);
}

// The seconds of a silence path: the decimal number between "Silence_" and
// "seconds" ("Audio/Dialogue/Silence_2.5seconds" -> 2.5). Nullopt when that
// piece is not a finite, non-negative number.
std::optional<double> ParseSilenceSeconds(std::string_view path);

}  // namespace Vell::Controllers
