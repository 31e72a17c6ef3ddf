#pragma once
// The sentence key by which the speech service finds a prepared sentence.
// The line's words and its normalised sentence follow the app's word rule
// (engine/text/LineWords.h).
#include <cstddef>
#include <string>
#include <string_view>

namespace Vell::ChallengeUtility {

// Number of characters the sentence key keeps.
inline constexpr std::size_t SentenceKeyLength = 15;

// The first SentenceKeyLength characters (code points) of the normalised
// text, or the whole text when shorter. The speech service registers each
// sentence under its key and the speaker asks to listen by key.
std::string SentenceKey(std::string_view normalisedSentence);

}  // namespace Vell::ChallengeUtility
