#pragma once
// UTF-8 decoding and encoding.
//
// Malformed input is handled one byte at a time: a byte that does not start a
// valid sequence (a stray continuation byte, a lead byte 0xF5..0xFF or 0xC0/0xC1,
// a sequence cut short, an overlong form, a surrogate, a value past U+10FFFF)
// is one malformed byte, and decoding goes on at the next byte. So "\xE6\x97"
// at the end of a text is two malformed bytes, and an overlong "\xC0\xAF" is
// two as well (never the '/' it spells).
#include <cstddef>
#include <string>
#include <string_view>

namespace Vell::Engine::Text {

inline constexpr char32_t kReplacement = 0xFFFD;

struct DecodedChar {
    char32_t codepoint = 0;  // kReplacement when !valid
    std::size_t length = 1;  // bytes consumed: 1 for a malformed byte
    bool valid = true;
};

// The character starting at text[pos]; pos must be < text.size().
DecodedChar DecodeAt(std::string_view text, std::size_t pos);

// What decoding does with a malformed byte: show it as U+FFFD (text for
// display) or drop it (text being typed).
enum class Malformed { Replace, Skip };

// invalid, when given, is set to true if any byte was malformed (never reset).
std::u32string Decode(std::string_view text, Malformed malformed = Malformed::Replace, bool* invalid = nullptr);

// Code points that cannot be encoded (surrogates, past U+10FFFF) become U+FFFD.
void Append(char32_t codepoint, std::string& out);
std::string Encode(char32_t codepoint);
std::string Encode(std::u32string_view text);

// Code points in the text, malformed bytes not counted.
std::size_t Count(std::string_view text);

// The first `count` valid code points of the text, as UTF-8 (malformed bytes dropped).
std::string FirstCharacters(std::string_view text, std::size_t count);

// Calls visit(decoded, bytePosition) for every character, malformed bytes included.
template <class Visit>
void ForEachCharacter(std::string_view text, Visit&& visit) {
    for (std::size_t pos = 0; pos < text.size();) {
        const DecodedChar decoded = DecodeAt(text, pos);
        visit(decoded, pos);
        pos += decoded.length;
    }
}

}  // namespace Vell::Engine::Text
