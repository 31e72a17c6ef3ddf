#pragma once
// One fuzz target per reader of outside input. Each target defines
// LLVMFuzzerTestOneInput; a target must never crash, hang or leak whatever the
// bytes, and must not keep state between inputs that changes what the next one
// does (a temporary folder made once is fine).
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace Vell::Fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace Vell::Fuzz
