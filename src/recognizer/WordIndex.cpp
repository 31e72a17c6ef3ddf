/*
 * Turns UTF-8 text into the lower-case words whose positions are the word numbers. ExpectedWords
 * sends a sentence through NormaliseText, cuts the result with SplitAtSpaces and puts each piece
 * through LowerCase. Both character passes walk the text with Decode and step over one byte
 * wherever it reports 0. They share one locale object, and each has a fallback for when that
 * locale is not available.
 */
#include "recognizer/WordIndex.h"

#include <locale.h>
#include <wctype.h>

namespace Vell::Recognizer {
namespace {

// C.UTF-8 classifies every Unicode letter and digit; without it, non-ASCII
// code points outside the common punctuation blocks count as letters.
locale_t Utf8Locale() {
    // Made on the first call and kept from then on. A failed newlocale is kept too, as a null
    // value, so callers must test the result each time.
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

// Decodes one code point at text[pos]; returns its length, or 0 when invalid.
std::size_t Decode(std::string_view text, std::size_t pos, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    std::size_t len;
    if (b0 < 0x80) { cp = b0; return 1; }
    // The lead byte gives the length and the top bits. For the bytes C3 A9, C3 leaves 3 and A9
    // adds 0x29, so cp becomes (3 << 6) | 0x29 = 0xE9.
    if ((b0 & 0xE0) == 0xC0) { cp = b0 & 0x1F; len = 2; }
    else if ((b0 & 0xF0) == 0xE0) { cp = b0 & 0x0F; len = 3; }
    else if ((b0 & 0xF8) == 0xF0) { cp = b0 & 0x07; len = 4; }
    else return 0;
    // Must come before the loop, which would otherwise read past the end of a sequence cut short.
    if (pos + len > text.size()) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Indexed by len: the smallest code point that needs that many bytes. C0 AF decodes to 0x2F,
    // below 0x80, so this overlong form is refused, as are surrogates and values above 0x10FFFF.
    const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Does no range check: cp must already be a valid code point.
void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) { out += static_cast<char>(cp); }
    else if (cp < 0x800) { out += static_cast<char>(0xC0 | (cp >> 6)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) {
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

bool IsKept(char32_t cp) {
    // A dropped character leaves no gap, so "well-known" becomes the single word "wellknown" and
    // later words keep their numbers.
    if (cp < 0x80) {
        return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
               cp == '\'' || cp == ' ' || (cp >= '\t' && cp <= '\r');
    }
    if (locale_t loc = Utf8Locale()) {
        const auto wc = static_cast<wint_t>(cp);
        return iswalpha_l(wc, loc) || iswdigit_l(wc, loc) || iswspace_l(wc, loc);
    }
    const bool punctuation = (cp >= 0x80 && cp <= 0xBF) || (cp >= 0x2000 && cp <= 0x206F) ||
                             (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0xFF00 && cp <= 0xFF0F);
    return !punctuation;
}

}  // namespace

std::string NormaliseText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        const std::size_t len = Decode(text, pos, cp);
        // Moves on by one byte only, so valid text right after a bad byte is still read.
        if (len == 0) { ++pos; continue; }
        if (IsKept(cp)) out.append(text.substr(pos, len));
        pos += len;
    }
    return out;
}

std::vector<std::string> SplitAtSpaces(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // At start == size the search finds nothing and the empty piece is skipped, so empty text
    // gives no pieces. "a  b" gives "a" and "b". Tabs and line breaks do not cut.
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string LowerCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        const std::size_t len = Decode(text, pos, cp);
        if (len == 0) { ++pos; continue; }
        if (cp < 0x80) {
            out += static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp);
        } else if (locale_t loc = Utf8Locale()) {
            // Encoded afresh because the lower-case form may take a different number of bytes from
            // the original.
            Encode(static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), loc)), out);
        } else {
            out.append(text.substr(pos, len));
        }
        pos += len;
    }
    return out;
}

std::vector<std::string> ExpectedWords(std::string_view sentence) {
    std::vector<std::string> words = SplitAtSpaces(NormaliseText(sentence));
    // Changes words in place after the cut, so the numbering stays as SplitAtSpaces made it.
    for (std::string& word : words) word = LowerCase(word);
    return words;
}

}  // namespace Vell::Recognizer
