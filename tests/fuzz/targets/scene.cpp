// A scene file with its templates, as a downloaded package would carry it:
// built into a scene of a world with every component type registered, or
// refused with an error naming the file and the JSON path; never a crash.
#include <string>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/json/JsonReader.h"
#include "engine/storage/StoredFile.h"
#include "main/ComponentRegistration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vell::Fuzz::QuietProcessSetup();
    static const bool registered = (Vell::Program::RegisterAllComponents(), true);
    (void)registered;
    Vell::Engine::Json document;
    try {
        document = Vell::Engine::ParseJsonText(Vell::Fuzz::AsText(data, size));
    } catch (const Vell::Engine::JsonReadError&) {
        return 0;
    }
    Vell::Engine::World world;
    std::string error;
    auto scene = Vell::Engine::SceneLoader(world).BuildScene("Fuzz", document, "fuzz input", error);
    if (!scene && error.empty()) __builtin_trap();
    return 0;
}
