/*
 * Reads the waiting time out of a silence path, rejecting doubtful text instead of guessing.
 */
#include "services/audio/AudioText.h"

#include <cmath>

namespace Vell::Controllers {

std::optional<double> ParseSilenceSeconds(std::string_view path) {
    constexpr std::string_view kStart = "Silence_";
    const size_t start = path.find(kStart);
    if (start == std::string_view::npos) return std::nullopt;
    std::string_view piece = path.substr(start + kStart.size());
    // Without "seconds" the whole remainder is taken as the number.
    if (const size_t end = piece.find("seconds"); end != std::string_view::npos) piece = piece.substr(0, end);
    if (piece.empty()) return std::nullopt;
    double seconds = 0;
    auto [rest, error] = std::from_chars(piece.data(), piece.data() + piece.size(), seconds, std::chars_format::fixed);
    // The number must fill the piece: "2.5x" stops at x and is refused.
    if (error != std::errc() || rest != piece.data() + piece.size()) return std::nullopt;
    // from_chars also accepts "inf" and "nan".
    if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
    return seconds;
}

}  // namespace Vell::Controllers
