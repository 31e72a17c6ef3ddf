/*
 * Forwards to the engine's Utf8 functions; the one policy set here is that Decode skips malformed
 * bytes and does not substitute a character.
 */
#include "engine/ui/Utf8Edit.h"

#include "engine/core/Utf8.h"

namespace Vell::Engine::Utf8Edit {

std::u32string Decode(std::string_view text, bool* invalid) {
    return Utf8::Decode(text, Utf8::Malformed::Skip, invalid);
}

std::string Encode(std::u32string_view text) { return Utf8::Encode(text); }

std::string Encode(char32_t codepoint) { return Utf8::Encode(codepoint); }

size_t Count(std::string_view text) { return Utf8::Count(text); }

}  // namespace Vell::Engine::Utf8Edit
