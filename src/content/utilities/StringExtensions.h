#pragma once
// Text helpers for the spoken lines: the word array, key-word positions,
// markup stripping and colour parsing. Text is UTF-8.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Types.h"

namespace Vell::ChallengeUtility {

class StringExtensions {
public:
    // Every character that is not a letter, a digit or the apostrophe U+0027
    // (malformed bytes included) is a blank; the pieces between blanks, empty
    // ones dropped. "Hello, it's 9am!" gives Hello / it's / 9am, "e-mail" e / mail.
    static std::vector<std::string> ToWordArray(std::string_view str);

    // 0 for empty text, else the length of ToWordArray(str).
    static int CountWords(std::string_view str);

    // The text with every "<u>", "</u>", "<i>" and "</i>" removed; other markup stays.
    static std::string GetEnglishTextWithOutTags(std::string_view text);

    // Word positions of the key words in the line's word rule
    // (engine/text/LineWords.h), the numbering the recogniser and the word
    // highlighting use. For each key word or phrase, in order, its first
    // occurrence as whole words (case-sensitive, compared by the words' kept
    // characters, so "e-mail" matches "e-mail" and "Brown" matches "Brown.")
    // adds the positions it covers. "in" is not found in "within the city".
    // Not found adds nothing; positions may repeat.
    static std::vector<int> GetKeyWordIndexes(std::string_view text, const std::vector<std::string>& keyWords);

    // "#RRGGBB" and the engine parser's other forms; pure red when malformed.
    static Engine::Color ToColor(std::string_view str);
};

}  // namespace Vell::ChallengeUtility
