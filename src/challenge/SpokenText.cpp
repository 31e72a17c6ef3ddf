#include "challenge/SpokenText.h"

#include <locale.h>
#include <wctype.h>

namespace Vell::ChallengeUtility {
namespace {

// C.UTF-8 classifies every Unicode letter and digit (glibc). When it is not
// available, code points outside ASCII count as letters except the common
// punctuation blocks, which is right for the app's English content.
locale_t Utf8Locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

// Decodes the code point at text[pos]; returns its byte length, 0 when invalid.
std::size_t Decode(std::string_view text, std::size_t pos, char32_t& cp) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        length = 4;
    } else {
        return 0;
    }
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsLetterOrDigit(char32_t cp) {
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9');
    if (locale_t locale = Utf8Locale()) {
        const auto wide = static_cast<wint_t>(cp);
        return iswalpha_l(wide, locale) || iswdigit_l(wide, locale);
    }
    const bool punctuation = (cp <= 0xBF) || (cp >= 0x2000 && cp <= 0x206F) || (cp >= 0x3000 && cp <= 0x303F) ||
                             (cp >= 0xFF00 && cp <= 0xFF0F);
    return !punctuation;
}

bool IsWhiteSpace(char32_t cp) {
    if (cp < 0x80) return cp == ' ' || (cp >= '\t' && cp <= '\r');
    if (locale_t locale = Utf8Locale()) return iswspace_l(static_cast<wint_t>(cp), locale);
    return cp == 0x85 || cp == 0xA0 || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200A);
}

// Calls visit(codePoint, utf8Bytes) for every valid code point.
template <class Visit>
void ForEachCodePoint(std::string_view text, Visit&& visit) {
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        const std::size_t length = Decode(text, pos, cp);
        if (length == 0) {
            ++pos;
            continue;
        }
        visit(cp, text.substr(pos, length));
        pos += length;
    }
}

}  // namespace

std::string NormaliseSentence(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t cp, std::string_view bytes) {
        if (IsWhiteSpace(cp) || IsLetterOrDigit(cp) || cp == U'\'') out.append(bytes);
    });
    return out;
}

std::vector<std::string> SplitAtSpaces(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string ToLower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t cp, std::string_view bytes) {
        if (cp < 0x80) {
            out += static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp);
        } else if (locale_t locale = Utf8Locale()) {
            Encode(static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), locale)), out);
        } else {
            out.append(bytes);
        }
    });
    return out;
}

std::string FirstCharacters(std::string_view text, std::size_t count) {
    std::string out;
    std::size_t taken = 0;
    ForEachCodePoint(text, [&](char32_t, std::string_view bytes) {
        if (taken < count) {
            out.append(bytes);
            ++taken;
        }
    });
    return out;
}

std::string SentenceKey(std::string_view normalisedSentence) {
    return FirstCharacters(normalisedSentence, SentenceKeyLength);
}

}  // namespace Vell::ChallengeUtility
