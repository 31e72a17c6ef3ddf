#pragma once
// UTF-8 helpers for editing typed text by characters (code points).
#include <string>
#include <string_view>
#include <vector>

namespace Vell::Engine::Utf8Edit {

// Decodes text; malformed bytes (bad sequences, overlong forms, surrogates,
// values past U+10FFFF) are skipped and reported through invalid.
std::u32string Decode(std::string_view text, bool* invalid = nullptr);
std::string Encode(std::u32string_view text);
std::string Encode(char32_t codepoint);
size_t Count(std::string_view text);

}  // namespace Vell::Engine::Utf8Edit
