#include "content/utilities/StringExtensions.h"

#include <locale.h>
#include <wctype.h>

namespace Vell::ChallengeUtility {
namespace {

locale_t Utf8Locale() {
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

// Decodes one code point at text[pos]; returns its length, or 0 when the
// bytes there are not valid UTF-8.
std::size_t Decode(std::string_view text, std::size_t pos, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    std::size_t len;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0) {
        cp = b0 & 0x1F;
        len = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0F;
        len = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
        cp = b0 & 0x07;
        len = 4;
    } else {
        return 0;
    }
    if (pos + len > text.size()) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

bool IsWordCharacter(char32_t cp) {
    if (cp < 0x80) {
        return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || cp == '\'';
    }
    if (locale_t loc = Utf8Locale()) {
        const auto wc = static_cast<wint_t>(cp);
        return iswalpha_l(wc, loc) || iswdigit_l(wc, loc);
    }
    // Without a UTF-8 locale: everything outside the common punctuation and space blocks.
    const bool punctuation = (cp >= 0x80 && cp <= 0xBF) || (cp >= 0x2000 && cp <= 0x206F) ||
                             (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0xFF00 && cp <= 0xFF0F);
    return !punctuation;
}

}  // namespace

std::vector<std::string> StringExtensions::ToWordArray(std::string_view str) {
    std::vector<std::string> words;
    std::string current;
    for (std::size_t pos = 0; pos < str.size();) {
        char32_t cp = 0;
        std::size_t len = Decode(str, pos, cp);
        const bool word = len != 0 && IsWordCharacter(cp);
        if (len == 0) len = 1;
        if (word) {
            current.append(str.substr(pos, len));
        } else if (!current.empty()) {
            words.push_back(std::move(current));
            current.clear();
        }
        pos += len;
    }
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
        for (std::size_t at = out.find(tag); at != std::string::npos; at = out.find(tag, at)) {
            out.erase(at, tag.size());
        }
    }
    return out;
}

std::vector<int> StringExtensions::GetKeyWordIndexes(std::string_view text, const std::vector<std::string>& keyWords) {
    std::vector<int> indexes;
    for (const auto& keyWord : keyWords) {
        if (keyWord.empty()) continue;  // an empty key word marks no word
        const std::size_t at = text.find(keyWord);
        if (at == std::string_view::npos) continue;
        const int start = CountWords(text.substr(0, at));
        const int count = CountWords(keyWord);
        for (int i = 0; i < count; ++i) indexes.push_back(start + i);
    }
    return indexes;
}

Engine::Color StringExtensions::ToColor(std::string_view str) {
    if (auto color = Engine::Color::FromHex(str)) return *color;
    return Engine::Color{1, 0, 0, 1};
}

}  // namespace Vell::ChallengeUtility
