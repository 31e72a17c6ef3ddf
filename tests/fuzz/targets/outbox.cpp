// The outbox file as found in the data folder (a damaged or foreign SQLite
// file): opening refuses it with std::runtime_error or reads its entries in
// order and can remove them; nothing else.
#include <stdexcept>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "backend/Outbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vell::Fuzz::QuietProcessSetup();
    const auto folder = Vell::Fuzz::ScratchFolder() / "outbox";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto file = Vell::Fuzz::WriteScratchFile("outbox/outbox.sqlite", Vell::Fuzz::AsText(data, size));
    try {
        Vell::Backend::Outbox outbox(file);
        for (int i = 0; i < 8; ++i) {
            auto front = outbox.Front();
            if (!front) break;
            outbox.Remove(front->Id);
        }
        outbox.Add("POST", "/v1/event", R"({"eventKey": "FUZZ"})");
        if (!outbox.Front()) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
