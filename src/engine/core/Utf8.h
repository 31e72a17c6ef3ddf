#pragma once
// UTF-8 decoding and encoding for the whole engine.
#include <string>
#include <string_view>

namespace Vell::Engine::Utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// What decoding does with a malformed byte (a bad sequence, an overlong form,
// a surrogate, a value past U+10FFFF): show it as U+FFFD (text for display)
// or drop it (text being typed). Either way it resynchronises at the next byte.
enum class Malformed { Replace, Skip };

// invalid, when given, is set to true if any byte was malformed.
std::u32string Decode(std::string_view text, Malformed malformed = Malformed::Replace, bool* invalid = nullptr);
// Code points that cannot be encoded (surrogates, past U+10FFFF) become U+FFFD.
void Append(char32_t codepoint, std::string& out);
std::string Encode(char32_t codepoint);
std::string Encode(std::u32string_view text);
// Code points in valid text (malformed bytes not counted).
size_t Count(std::string_view text);

}  // namespace Vell::Engine::Utf8
