/*
 * Cuts normalised text down to its key, counting characters rather than bytes.
 */
#include "challenge/SpokenText.h"

#include "engine/text/Utf8.h"

namespace Vell::ChallengeUtility {

std::string SentenceKey(std::string_view normalisedSentence) {
    return Engine::Text::FirstCharacters(normalisedSentence, SentenceKeyLength);
}

}  // namespace Vell::ChallengeUtility
