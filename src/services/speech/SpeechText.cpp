/*
 * Cuts and parses the short texts that the speech service exchanges with its engine. The functions
 * keep no state, and ParseWordIndex answers bad input with an empty result instead of an
 * exception.
 */
#include "services/speech/SpeechText.h"

#include <limits>

#include "engine/text/CharClass.h"
#include "engine/text/Utf8.h"

namespace Vell::Controllers {

std::string ModelId(std::string_view sentence) { return Engine::Text::FirstCharacters(sentence, ModelIdLength); }

std::string RecognitionContext(std::string_view sentence) {
    std::string context = " ";
    Engine::Text::ForEachCharacter(sentence, [&](const Engine::Text::DecodedChar& decoded, std::size_t pos) {
        // Malformed bytes are copied unchanged, unlike in ModelId. Runs of white space are not
        // merged: "a", two tabs, "b" gives " a", two spaces, "b".
        if (decoded.valid && Engine::Text::IsWhiteSpace(decoded.codepoint)) {
            context += ' ';
        } else {
            context.append(sentence.substr(pos, decoded.length));
        }
    });
    return context;
}

std::optional<std::int32_t> ParseWordIndex(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        ++begin;
    }
    // Empty text, blanks alone and a lone sign all end here.
    if (begin == end) return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // Checking after each digit keeps the 64-bit value from overflowing on long input.
        // 2147483648 may pass here because "-2147483648" is valid; without the minus sign the
        // range check below refuses it.
        if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace Vell::Controllers
