// One line of the script driver: answered, refused as malformed or failed;
// never a crash and never an endless run (the frame loop here counts frames
// and a line may take at most a day of game time).
#include <string>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "engine/core/World.h"
#include "main/LogHistory.h"
#include "main/ScriptDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vell::Fuzz::QuietProcessSetup();
    static Vell::Program::LogHistory log;
    Vell::Engine::World world;
    long long frames = 0;
    Vell::Program::ScriptHooks hooks;
    hooks.stepFrame = [&] {
        if (++frames > 24LL * 3600 * 60) __builtin_trap();
    };
    auto answer = [](const std::string&) { return std::string(); };
    hooks.click = answer;
    hooks.press = answer;
    hooks.release = answer;
    hooks.type = answer;
    hooks.key = answer;
    hooks.say = answer;
    hooks.sayWav = answer;
    hooks.screenshot = [](const std::string&) { return std::string("screenshots are not taken here"); };
    hooks.textVisible = [](const std::string&) { return false; };
    Vell::Program::ScriptDriver driver(world, log, hooks);
    auto result = driver.Execute(std::string(Vell::Fuzz::AsText(data, size)));
    (void)result;
    return 0;
}
