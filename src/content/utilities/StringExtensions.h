#pragma once
// Text helpers for the spoken lines: word splitting in the app's word
// numbering, key-word positions, markup stripping and colour parsing.
//
// Word numbering: every character that is not a letter, a digit or the
// apostrophe (U+0027) counts as a blank, and the text is cut at blanks with
// empty pieces dropped. Text is UTF-8; letters and digits outside ASCII count
// as letters and digits, invalid bytes count as blanks.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Types.h"

namespace Vell::ChallengeUtility {

class StringExtensions {
public:
    // Empty text gives an empty array. "Hello, it's 9am!" gives Hello / it's / 9am.
    static std::vector<std::string> ToWordArray(std::string_view str);

    // 0 for empty text, else the length of ToWordArray(str).
    static int CountWords(std::string_view str);

    // The text with every "<u>", "</u>", "<i>" and "</i>" removed; other markup stays.
    static std::string GetEnglishTextWithOutTags(std::string_view text);

    // For each key word or phrase, in order, its first (case-sensitive)
    // occurrence in the text adds the word positions it covers: s .. s+n-1
    // with s the words before it and n its own words. Not found adds nothing;
    // positions may repeat.
    static std::vector<int> GetKeyWordIndexes(std::string_view text, const std::vector<std::string>& keyWords);

    // "#RRGGBB" and the engine parser's other forms; pure red when malformed.
    static Engine::Color ToColor(std::string_view str);
};

}  // namespace Vell::ChallengeUtility
