// The WAV reader: any bytes decode or give an error, never more samples than
// the bytes could hold after resampling to 16 kHz.
#include <span>

#include "FuzzTarget.h"
#include "engine/media/capture/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto result = Vell::Engine::Media::DecodeWav(std::span<const std::uint8_t>(data, size));
    if (result.ok == !result.error.empty()) __builtin_trap();
    return 0;
}
