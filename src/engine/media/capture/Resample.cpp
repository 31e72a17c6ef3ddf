/*
 * Evaluates a windowed-sinc low-pass filter directly at each output instant. Resample places every
 * output sample on the input's time axis, then sums the nearby input samples weighted by Sinc and
 * Window. No state is kept between calls, so a signal has to be passed in whole.
 */
#include "engine/media/capture/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace Vell::Engine::Media {
namespace {

constexpr double HalfTaps = 16.0;  // zero crossings on each side at full band

double Sinc(double x) {
    // The limit at zero; the division below would give 0/0.
    if (std::abs(x) < 1e-9) return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

// Blackman window over [-1, 1].
double Window(double x) {
    if (x <= -1.0 || x >= 1.0) return 0.0;
    const double a = std::numbers::pi * (x + 1.0);
    return 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2.0 * a);
}

}  // namespace

std::vector<float> Resample(std::span<const float> input, int fromRate, int toRate) {
    if (fromRate <= 0 || toRate <= 0) return {};
    if (fromRate == toRate) return {input.begin(), input.end()};
    const double ratio = static_cast<double>(toRate) / fromRate;
    // Below 1 the filter's cutoff follows the output's Nyquist frequency.
    const double cutoff = std::min(1.0, ratio) * 0.95;
    // A lower cutoff stretches the sinc over more input: 48000 to 16000 gives a ratio of 1/3, a
    // cutoff of about 0.317 and a half width of about 50.5 input samples.
    const double halfWidth = HalfTaps / cutoff;
    const auto outCount = static_cast<std::size_t>(
        std::floor(static_cast<double>(input.size()) * ratio));
    std::vector<float> out(outCount);
    const auto last = static_cast<int64_t>(input.size()) - 1;
    for (std::size_t n = 0; n < outCount; ++n) {
        const double t = static_cast<double>(n) / ratio;
        const auto first = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(t - halfWidth)));
        const auto end = std::min<int64_t>(last, static_cast<int64_t>(std::floor(t + halfWidth)));
        double sum = 0.0;
        for (int64_t k = first; k <= end; ++k) {
            const double d = t - static_cast<double>(k);
            sum += input[static_cast<std::size_t>(k)] * cutoff * Sinc(cutoff * d) * Window(d / halfWidth);
        }
        out[n] = static_cast<float>(sum);
    }
    return out;
}

}  // namespace Vell::Engine::Media
