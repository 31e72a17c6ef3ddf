/*
 * Splits text into words, strips markup tags, finds key words in a line and reads colours. Two
 * splitters are in use: ToWordArray, which CountWords relies on, cuts at characters that are not
 * word characters, while GetKeyWordIndexes splits both the line and the key words with the
 * engine's LineWords. Its indexes therefore count LineWords words and should not be used to index
 * a ToWordArray result.
 */
#include "content/utilities/StringExtensions.h"

#include <algorithm>
#include <utility>

#include "engine/text/CharClass.h"
#include "engine/text/LineWords.h"
#include "engine/text/Utf8.h"

namespace Vell::ChallengeUtility {
namespace {

std::vector<std::string> WordTexts(std::string_view text) {
    std::vector<std::string> texts;
    for (Engine::Text::LineWord& word : Engine::Text::LineWords(text)) texts.push_back(std::move(word.text));
    return texts;
}

}  // namespace

std::vector<std::string> StringExtensions::ToWordArray(std::string_view str) {
    std::vector<std::string> words;
    std::string current;
    Engine::Text::ForEachCharacter(str, [&](const Engine::Text::DecodedChar& decoded, std::size_t pos) {
        // Bytes that do not decode end a word just as a separator does.
        if (decoded.valid && Engine::Text::IsWordCharacter(decoded.codepoint)) {
            current.append(str.substr(pos, decoded.length));
        } else if (!current.empty()) {
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is collected.
            words.push_back(std::move(current));
            current.clear();
        }
    });
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

int StringExtensions::CountWords(std::string_view str) {
    if (str.empty()) return 0;
    return static_cast<int>(ToWordArray(str).size());
}

std::string StringExtensions::GetEnglishTextWithOutTags(std::string_view text) {
    static constexpr std::string_view tags[] = {"<u>", "</u>", "<i>", "</i>"};
    std::string out(text);
    for (std::string_view tag : tags) {
        // Each search resumes where the last tag was cut out, so "<u>a</u> b" becomes "a b" after
        // one pass per tag.
        for (std::size_t at = out.find(tag); at != std::string::npos; at = out.find(tag, at)) {
            out.erase(at, tag.size());
        }
    }
    return out;
}

std::vector<int> StringExtensions::GetKeyWordIndexes(std::string_view text, const std::vector<std::string>& keyWords) {
    const std::vector<std::string> lineWords = WordTexts(text);
    std::vector<int> indexes;
    for (const auto& keyWord : keyWords) {
        const std::vector<std::string> phrase = WordTexts(keyWord);
        if (phrase.empty()) continue;  // a key word without words marks nothing
        // Finds the first run of the whole phrase only. In a line split into "the", "red", "car",
        // the phrase "red", "car" starts at 1 and adds 1 and 2. Indexes follow the order of the
        // key words and repeat where phrases overlap.
        const auto at = std::search(lineWords.begin(), lineWords.end(), phrase.begin(), phrase.end());
        if (at == lineWords.end()) continue;
        const int start = static_cast<int>(at - lineWords.begin());
        for (int i = 0; i < static_cast<int>(phrase.size()); ++i) indexes.push_back(start + i);
    }
    return indexes;
}

Engine::Color StringExtensions::ToColor(std::string_view str) {
    if (auto color = Engine::Color::FromHex(str)) return *color;
    // Text that FromHex cannot read gives opaque red instead of an error.
    return Engine::Color{1, 0, 0, 1};
}

}  // namespace Vell::ChallengeUtility
