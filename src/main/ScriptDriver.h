#pragma once
// The script driver: runs one JSON command per line against the running app,
// the way a person would use it. See the README's "Script driver" section.
//
// With a file, the first failing step ends the run with status 1 and a
// malformed line with status 2, each naming the line. With standard input
// ("--script -") every line is answered with one JSON line on the output
// ({"ok": true, ...} or {"ok": false, "error": "..."}) and the run goes on.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/Json.h"
#include "main/LogHistory.h"

namespace Vell::Engine {
class World;
}

namespace Vell::Program {

using Engine::Json;

// What the app offers the driver. A hook left empty makes its command fail
// with a clear message.
struct ScriptHooks {
    std::function<void()> stepFrame;  // one frame of the fixed time step
    double frameTime = 1.0 / 60.0;
    // Each returns an error text, empty on success.
    std::function<std::string(const std::string& label)> click;
    std::function<std::string(const std::string& objectName)> press;
    std::function<std::string(const std::string& objectName)> release;
    std::function<std::string(const std::string& text)> type;
    std::function<std::string(const std::string& keyName)> key;
    std::function<std::string(const std::string& words)> say;
    std::function<std::string(const std::string& wavPath)> sayWav;
    std::function<std::string(const std::string& path)> screenshot;
    std::function<std::optional<Json>(const std::string& objectName)> query;
    std::function<std::optional<Json>()> dumpState;
    // Whether a visible label shows exactly this text.
    std::function<bool(const std::string& text)> textVisible;
};

struct ScriptResult {
    bool ok = true;
    bool malformed = false;
    std::string error;
    Json answer = Json::object();  // extra members of the reply
};

class ScriptDriver {
public:
    ScriptDriver(Engine::World& world, const LogHistory& log, ScriptHooks hooks);
    ScriptDriver(const ScriptDriver&) = delete;
    ScriptDriver& operator=(const ScriptDriver&) = delete;

    ScriptResult Execute(const std::string& line);

    // Runs every line of a script file. Returns the exit status (0, 1 or 2);
    // the failure is written to errors, naming the line.
    int RunFile(std::istream& script, const std::string& scriptName, std::ostream& errors);
    // Answers every line of input with one JSON line on output. Returns 0 at the end of input.
    int RunInteractive(std::istream& input, std::ostream& output);

private:
    ScriptResult Run(const Json& command);
    ScriptResult Wait(double seconds);
    ScriptResult Frames(long long count);
    ScriptResult Until(const Json& condition, double timeout);
    // Evaluates a condition; nullopt with why set when it does not hold.
    bool Holds(const Json& condition, std::string& why) const;
    bool CheckCondition(const Json& condition, std::string& malformed) const;
    std::optional<Json> StateValue(const std::string& dotPath) const;

    Engine::World& _world;
    ScriptHooks _hooks;
    const LogHistory& _log;
};

}  // namespace Vell::Program
