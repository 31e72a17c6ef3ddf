#include "services/speech/SpeechText.h"

#include <algorithm>
#include <limits>

namespace Vell::Controllers {
namespace {

// Length of the UTF-8 sequence starting with this byte (1 for stray bytes).
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// White space as the platform's string splitting sees it: ASCII white space
// and the Unicode space separators, line and paragraph separators.
std::size_t WhiteSpaceLength(std::string_view text, std::size_t pos) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    auto is = [&](std::string_view sequence) { return text.substr(pos, sequence.size()) == sequence; };
    if (is("\xC2\x85") || is("\xC2\xA0")) return 2;
    if (is("\xE1\x9A\x80") || is("\xE2\x80\xA8") || is("\xE2\x80\xA9") || is("\xE2\x80\xAF") || is("\xE2\x81\x9F") ||
        is("\xE3\x80\x80"))
        return 3;
    if (text.substr(pos, 2) == "\xE2\x80" && pos + 2 < text.size()) {
        const auto third = static_cast<unsigned char>(text[pos + 2]);
        if (third >= 0x80 && third <= 0x8A) return 3;  // U+2000..U+200A
    }
    return 0;
}

}  // namespace

std::string ModelId(std::string_view sentence) {
    std::size_t pos = 0;
    for (std::size_t count = 0; pos < sentence.size() && count < ModelIdLength; ++count) {
        pos += SequenceLength(static_cast<unsigned char>(sentence[pos]));
    }
    return std::string(sentence.substr(0, std::min(pos, sentence.size())));
}

std::string RecognitionContext(std::string_view sentence) {
    std::string context = " ";
    for (std::size_t pos = 0; pos < sentence.size();) {
        if (const std::size_t space = WhiteSpaceLength(sentence, pos); space > 0) {
            context += ' ';
            pos += space;
        } else {
            context += sentence[pos++];
        }
    }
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
    if (begin == end) return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace Vell::Controllers
