/*
 * Seeds the shuffle generator from the steady clock, so runs will normally shuffle differently.
 */
#include "challenge/questions/RandomExtensions.h"

#include <chrono>

namespace Vell::ChallengeUtility {

Random Random::SeededFromClock() {
    return Random(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

}  // namespace Vell::ChallengeUtility
