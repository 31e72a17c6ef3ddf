#pragma once
// The text rules of the speech service: model IDs, recognition contexts and
// the parsing of word reports.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Vell::Controllers {

// Characters (code points) of a sentence that make its model ID.
inline constexpr std::size_t ModelIdLength = 15;

// The first ModelIdLength characters of a sentence (the whole when shorter);
// malformed UTF-8 bytes are no characters and are dropped.
std::string ModelId(std::string_view sentence);

// The sentence cut at every Unicode white-space character (empty pieces kept), each
// piece preceded by one space: " I'm fine thanks" for "I'm fine thanks".
std::string RecognitionContext(std::string_view sentence);

// A word report's index: a 32-bit integer with an optional sign, white space
// around it allowed. None for anything else (including overflow).
std::optional<std::int32_t> ParseWordIndex(std::string_view text);

}  // namespace Vell::Controllers
