// The challenge catalogue: bad text gives an empty catalogue, a duplicate id
// throws DuplicateKeyError; nothing else.
#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "store/App.h"
#include "store/OrderedTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vell::Fuzz::QuietProcessSetup();
    try {
        auto table = Vell::Store::App::ParseChallengeDetails(Vell::Fuzz::AsText(data, size));
        (void)table;
    } catch (const Vell::DataContainers::DuplicateKeyError&) {
    }
    return 0;
}
