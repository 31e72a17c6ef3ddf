#pragma once
// The word numbering every challenge part shares, and the text utilities that
// locate key words in a line.
//
// Word index k of a line is the k-th piece of its English text after dropping
// every character that is not white space, a letter, a digit or the apostrophe
// (U+0027) and cutting at space characters (empty pieces dropped). The speech
// recogniser, the game data, the review and the word animations all use it.
//
// The key-word utilities (StringExtensions: ToWordArray, CountWords,
// GetKeyWordIndexes) count differently: every character that is not a letter,
// a digit or an apostrophe is a blank. For ordinary sentences both agree;
// "e-mail" is one expected word but two positions of the word array.
//
// Texts are UTF-8; letters and digits are Unicode classes; invalid bytes are
// dropped. Case is kept unless said otherwise.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Vell::ChallengeUtility {

// Number of characters the sentence key keeps.
inline constexpr std::size_t SentenceKeyLength = 15;

// Keeps white space, letters, digits and the apostrophe; drops the rest.
std::string NormaliseSentence(std::string_view text);

// Pieces cut at single ' ' characters, empty pieces dropped.
std::vector<std::string> SplitAtSpaces(std::string_view text);

// Lower case, for letters outside ASCII too.
std::string ToLower(std::string_view text);

// The first SentenceKeyLength characters of the normalised text (the whole
// text when shorter). The speech service registers each sentence under its
// key and the speaker asks to listen by key.
std::string SentenceKey(std::string_view normalisedSentence);

// The first `count` characters (code points) of a UTF-8 text.
std::string FirstCharacters(std::string_view text, std::size_t count);

}  // namespace Vell::ChallengeUtility
