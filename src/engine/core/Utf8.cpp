/*
 * Converts between UTF-8 bytes and code points, refusing surrogates and values past U+10FFFF in
 * both directions. Decode reads one sequence at a time and checks it before adding it to the
 * result. Both Encode overloads go through Append, and Count measures what Decode keeps.
 */
#include "engine/core/Utf8.h"

namespace Vell::Engine::Utf8 {

std::u32string Decode(std::string_view text, Malformed malformed, bool* invalid) {
    std::u32string out;
    // An upper bound, since each byte yields at most one code point.
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        auto lead = static_cast<unsigned char>(text[pos]);
        if (lead < 0x80) {
            out += lead;
            ++pos;
            continue;
        }
        size_t length = 0;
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
        }
        // Stray continuation bytes and leads from F8 up keep length 0 and fail here.
        bool ok = length > 0 && pos + length <= text.size();
        for (size_t i = 1; ok && i < length; ++i) {
            auto next = static_cast<unsigned char>(text[pos + i]);
            if ((next & 0xC0) != 0x80) ok = false;
            // For C3 A9, 3 shifted left by 6 and joined with 29 hex gives E9.
            c = (c << 6) | (next & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // The smallest value per length catches overlong forms: C0 80 decodes to 0, which is below
        // 0x80.
        if (ok && (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            if (malformed == Malformed::Replace) out += kReplacement;
            // Never set to false here, so the caller has to initialise it.
            if (invalid) *invalid = true;
            // Moves one byte only: a cut-off E2 82 yields two replacements, and a valid character
            // right after a bad lead is kept.
            ++pos;
            continue;
        }
        out += c;
        pos += length;
    }
    return out;
}

void Append(char32_t c, std::string& out) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC.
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

size_t Count(std::string_view text) { return Decode(text, Malformed::Skip).size(); }

}  // namespace Vell::Engine::Utf8
