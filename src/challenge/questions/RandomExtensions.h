#pragma once
// The array shuffle of the question challenges (Fisher-Yates from the back)
// and the random generator it is given.
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace Vell::ChallengeUtility {

// A uniform generator of integers: Next(n) is in [0, n) for n > 0.
class Random {
public:
    explicit Random(std::uint64_t seed) : _engine(seed) {}
    static Random SeededFromClock();
    int Next(int maxExclusive) {
        return std::uniform_int_distribution<int>(0, maxExclusive - 1)(_engine);
    }

private:
    std::mt19937_64 _engine;
};

struct RandomExtensions {
    // For n from the length down to 2: k := rng.Next(n), swap positions n - 1 and k.
    // Rng is anything with int Next(int).
    template <class Rng, class T>
    static void Shuffle(Rng& rng, std::vector<T>& array) {
        for (std::size_t n = array.size(); n > 1; --n) {
            const int k = rng.Next(static_cast<int>(n));
            std::swap(array[n - 1], array[static_cast<std::size_t>(k)]);
        }
    }
};

}  // namespace Vell::ChallengeUtility
