// The user data file: any text is read or refused with JsonReadError, and a
// record that was read writes back to text that reads to the same record.
#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "engine/json/JsonReader.h"
#include "store/UserDataFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vell::Fuzz::QuietProcessSetup();
    using namespace Vell::Store;
    Vell::DataContainers::UserData record;
    try {
        record = ReadUserDataText(Vell::Fuzz::AsText(data, size), "fuzz input", nullptr);
    } catch (const Vell::Engine::JsonReadError&) {
        return 0;
    }
    const std::string written = UserDataFileText(record);
    const std::string rewritten = UserDataFileText(ReadUserDataText(written, "written record", nullptr));
    if (written != rewritten) __builtin_trap();
    return 0;
}
