/*
 * Small helpers for question challenges: rounding a time, sending one result event, and naming the
 * clip for a level. They keep no state of their own. The backend's reply is handled in a callback,
 * so the caller of SendChallengeResult never learns how the sending went.
 */
#include "challenge/questions/ChallengeReport.h"

#include <cmath>

#include "backend/BackendTypes.h"
#include "backend/IBackendClient.h"
#include "engine/log/Log.h"

namespace Vell::ChallengeUtility {

std::int64_t RoundHalfToEven(double value) {
    // The default rounding mode: to nearest, halves to even.
    return static_cast<std::int64_t>(std::nearbyint(value));
}

void SendChallengeResult(Backend::IBackendClient* backend, const std::string& eventKey,
                         const std::optional<std::string>& challengeId, std::int64_t speechScore,
                         std::int64_t timeTaken, const std::string& errorPrefix) {
    if (!backend) {
        Engine::Log::Warning("No backend: " + eventKey + " not sent");
        return;
    }
    Backend::LogEventRequest request(eventKey, true);
    request.SetEventAttribute("CHALLENGE_ID", challengeId.value_or(""))
        .SetEventAttribute("SPEECH_SCORE", speechScore)
        .SetEventAttribute("TIME_TAKEN", timeTaken);
    // The prefix is captured by value because the reply may arrive after this call has returned.
    backend->LogEvent(request, [errorPrefix](const Backend::LogEventReply& reply) {
        if (reply.HasErrors) Engine::Log::Error(errorPrefix + reply.JSONString);
    });
}

std::string LevelClipName(const std::string& audioLocation, int level) {
    if (audioLocation.empty()) return audioLocation;
    // For example, "mail" at level 2 gives "mail_2".
    return audioLocation + "_" + std::to_string(level);
}

}  // namespace Vell::ChallengeUtility
