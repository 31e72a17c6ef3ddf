#pragma once
// What the question challenges report when they end: the time taken, the
// pass or fail log event to the backend, and the per-level clip names of
// their recorded lines.
#include <cstdint>
#include <optional>
#include <string>

namespace Vell::Backend {
class IBackendClient;
}

namespace Vell::ChallengeUtility {

// Nearest whole number, halves to the even neighbour (12.5 -> 12, 13.5 -> 14).
std::int64_t RoundHalfToEven(double value);

// Sends eventKey ("CHALLENGE_PASS" / "CHALLENGE_FAIL") as a durable log event
// with CHALLENGE_ID, SPEECH_SCORE and TIME_TAKEN. An error reply is logged as
// errorPrefix + the reply's JSON text; without a backend a warning is logged.
void SendChallengeResult(Backend::IBackendClient* backend, const std::string& eventKey,
                         const std::optional<std::string>& challengeId, std::int64_t speechScore,
                         std::int64_t timeTaken, const std::string& errorPrefix);

// The clip a recorded line plays at a difficulty level: "{name}_{level}"
// (the form the content build writes); an empty name stays empty.
std::string LevelClipName(const std::string& audioLocation, int level);

}  // namespace Vell::ChallengeUtility
