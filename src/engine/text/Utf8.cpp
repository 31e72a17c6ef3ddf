/*
 * Turns UTF-8 bytes into code points and back. DecodeAt judges a single position and reports how
 * many bytes it used; ForEachCharacter repeats it along a text, and Decode, Count and
 * FirstCharacters are visitors on that walk, so they agree on what is malformed. In the other
 * direction both Encode overloads go through Append.
 */
#include "engine/text/Utf8.h"

namespace Vell::Engine::Text {

DecodedChar DecodeAt(std::string_view text, std::size_t pos) {
    constexpr DecodedChar kMalformed{kReplacement, 1, false};
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        c = lead & 0x1F;
        length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        c = lead & 0x0F;
        length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        c = lead & 0x07;
        length = 4;
    } else {
        return kMalformed;
    }
    // Checked before the loop, which can then read text[pos + i] without running past the end.
    if (pos + length > text.size()) return kMalformed;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) return kMalformed;
        // Each continuation byte adds six bits: E6 97 A5 gives 0x6, then 0x197, then 0x65E5.
        c = (c << 6) | (next & 0x3F);
    }
    // Indexed by sequence length, so the first two entries are padding. C0 AF decodes to 0x2F,
    // below the 0x80 that two bytes must reach, and is rejected as overlong.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kMalformed;
    return {c, length, true};
}

std::u32string Decode(std::string_view text, Malformed malformed, bool* invalid) {
    std::u32string out;
    // The byte count is an upper bound, as every step consumes at least one byte and adds at most
    // one code point.
    out.reserve(text.size());
    ForEachCharacter(text, [&](const DecodedChar& decoded, std::size_t) {
        if (!decoded.valid) {
            if (invalid) *invalid = true;
            if (malformed == Malformed::Skip) return;
        }
        out += decoded.codepoint;
    });
    return out;
}

void Append(char32_t c, std::string& out) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // For example 0xE9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Encode(char32_t codepoint) {
    std::string out;
    Append(codepoint, out);
    return out;
}

std::string Encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) Append(c, out);
    return out;
}

std::size_t Count(std::string_view text) {
    std::size_t count = 0;
    ForEachCharacter(text, [&](const DecodedChar& decoded, std::size_t) { count += decoded.valid ? 1 : 0; });
    return count;
}

std::string FirstCharacters(std::string_view text, std::size_t count) {
    std::string out;
    std::size_t taken = 0;
    ForEachCharacter(text, [&](const DecodedChar& decoded, std::size_t pos) {
        // The walk cannot be stopped early, so once count is reached the remaining characters are
        // visited and ignored.
        if (decoded.valid && taken < count) {
            out.append(text.substr(pos, decoded.length));
            ++taken;
        }
    });
    return out;
}

}  // namespace Vell::Engine::Text
