#pragma once
// Hash folds for records: 32-bit wrapping arithmetic, multiply by 397 and
// exclusive-or, with an absent text hashing to 0. Values are stable within
// one run (they use std::hash of the text), not across runs.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Vell::DataContainers {

inline std::int32_t HashText(const std::string& text) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::hash<std::string>{}(text)));
}
inline std::int32_t HashText(const std::optional<std::string>& text) { return text ? HashText(*text) : 0; }

// h * 397 in wrapping 32-bit arithmetic.
inline std::int32_t Times397(std::int32_t h) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(h) * 397u);
}
// (h * 397) xor value: one step of the fold.
inline std::int32_t HashFold(std::int32_t h, std::int32_t value) { return Times397(h) ^ value; }

}  // namespace Vell::DataContainers
