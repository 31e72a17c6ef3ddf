// The audio decoder's input (dialogue and effect files, downloaded audio):
// any bytes open or fail with a reason; an opened stream decodes to its end
// and seeks without fault.
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "engine/media/playback/AudioDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vell::Fuzz::QuietProcessSetup();
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    std::string error;
    auto decoder = Vell::Engine::AudioDecoder::Open(bytes, error);
    if (!decoder) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    float block[2 * 512];
    for (int i = 0; i < 64 && !decoder->AtEnd(); ++i) decoder->Read(block, 512);
    decoder->SeekFrames(0);
    decoder->DecodeToEnd();
    return 0;
}
