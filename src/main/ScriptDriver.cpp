/*
 * Turns lines of JSON into actions on the running app and reports how each went. RunFile and
 * RunInteractive read the lines and pass them to Execute, which parses one and hands it to Run;
 * Run checks the command's shape, then calls a hook, steps frames or tests a condition. Conditions
 * must pass CheckCondition before they reach Holds, which reads their members without checking
 * types again. The driver itself steps the game only in Frames and Until.
 */
#include "main/ScriptDriver.h"

#include <filesystem>

#include "engine/ui/PicturePicker.h"

#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/storage/AtomicFile.h"

namespace Vell::Program {
namespace {

// Seconds of game time, not of real time, used when "until" gives no "timeout"; at 1/60 s a frame
// that is about 1,800 frames.
constexpr double kDefaultUntilTimeout = 30.0;
// One command steps at most a day of game time: longer is a typing slip
// (and a number too large for the frame count) rather than a plan.
constexpr int kMaxStepSeconds = 24 * 3600;

// For a line that is wrong as written, whatever the app is doing. RunFile turns this into status
// 2, while a result from Failed gives status 1.
ScriptResult Malformed(std::string why) {
    ScriptResult result;
    result.ok = false;
    result.malformed = true;
    result.error = std::move(why);
    return result;
}

ScriptResult Failed(std::string why) {
    ScriptResult result;
    result.ok = false;
    result.error = std::move(why);
    return result;
}

// An unset hook counts as a failed step, not a malformed line, because the same script may work in
// a run that offers the hook.
ScriptResult FromHook(const std::function<std::string(const std::string&)>& hook, const std::string& argument,
                      const char* command) {
    if (!hook) return Failed(std::string("\"") + command + "\" is not available in this run");
    std::string error = hook(argument);
    return error.empty() ? ScriptResult{} : Failed(error);
}

// Only a '#' that is the first non-blank character makes a comment, so one inside a JSON text is
// kept. Counting '\r' as blank lets empty lines of files with CRLF endings pass.
bool IsBlankOrComment(const std::string& line) {
    size_t first = line.find_first_not_of(" \t\r");
    return first == std::string::npos || line[first] == '#';
}

}  // namespace

// The world and the log are kept by reference and must outlive the driver; the hooks are moved in
// and belong to it.
ScriptDriver::ScriptDriver(Engine::World& world, const LogHistory& log, ScriptHooks hooks)
    : _world(world), _hooks(std::move(hooks)), _log(log) {}

ScriptResult ScriptDriver::Execute(const std::string& line) {
    Json command;
    try {
        // The parse_error handler has to stand before the one for Json::exception, its base class,
        // or its message would never be used.
        command = Json::parse(line);
    } catch (const Json::parse_error& error) {
        return Malformed(std::string("not JSON: ") + error.what());
    } catch (const Json::exception& error) {  // a number too large to hold, for one
        return Malformed(std::string("not readable: ") + error.what());
    }
    // Run reads the first member without looking, so an empty object must be refused here, along
    // with arrays and bare values.
    if (!command.is_object() || command.empty()) return Malformed("expected one JSON object with a command");
    return Run(command);
}

ScriptResult ScriptDriver::Run(const Json& command) {
    // The first member names the command and carries its value; further members are refused except
    // the "timeout" of "until".
    const std::string name = command.begin().key();
    const Json& value = command.begin().value();
    auto onlyMember = [&]() { return command.size() == 1; };
    // Gives a result only when the shape is wrong, so callers return it at once; after nullopt,
    // value is known to be a string and get<std::string>() cannot throw.
    auto needText = [&](const char* what) -> std::optional<ScriptResult> {
        if (!onlyMember()) return Malformed(std::string("\"") + what + "\" takes no other members");
        if (!value.is_string()) return Malformed(std::string("\"") + what + "\" needs a text");
        return std::nullopt;
    };

    if (name == "wait") {
        // The type test comes first because get<double>() throws on a value that is not a number.
        if (!onlyMember() || !value.is_number() || value.get<double>() < 0 ||
            value.get<double>() > kMaxStepSeconds) {
            return Malformed("\"wait\" needs a number of seconds, from 0 to " + std::to_string(kMaxStepSeconds));
        }
        return Wait(value.get<double>());
    }
    if (name == "frames") {
        // The limit is on game time, so it is checked as a product in double: at 1/60 s a frame,
        // 86,400 seconds allow about 5,184,000 frames.
        if (!onlyMember() || !value.is_number_integer() || value.get<long long>() < 0 ||
            value.get<double>() * _hooks.frameTime > kMaxStepSeconds) {
            return Malformed("\"frames\" needs a whole number of frames, 0 or more, lasting at most " +
                             std::to_string(kMaxStepSeconds) + " seconds");
        }
        return Frames(value.get<long long>());
    }
    if (name == "until") {
        double timeout = kDefaultUntilTimeout;
        for (auto& [key, member] : command.items()) {
            if (key == "until") continue;
            if (key != "timeout" || !member.is_number() || member.get<double>() < 0 ||
                member.get<double>() > kMaxStepSeconds) {
                return Malformed("\"until\" takes a condition and an optional \"timeout\" in seconds");
            }
            timeout = member.get<double>();
        }
        std::string why;
        // Checked before any frame is stepped, so a mistyped condition is reported at once as
        // malformed instead of running until the timeout.
        if (!CheckCondition(value, why)) return Malformed(why);
        return Until(value, timeout);
    }
    if (name == "expect") {
        if (!onlyMember()) return Malformed("\"expect\" takes only a condition");
        std::string why;
        if (!CheckCondition(value, why)) return Malformed(why);
        // Tests the condition once, at the current frame; a script that must give the app time
        // uses "until" instead.
        if (!Holds(value, why)) return Failed("expect " + value.dump() + " failed: " + why);
        return {};
    }
    if (name == "click") {
        if (auto bad = needText("click")) return *bad;
        return FromHook(_hooks.click, value.get<std::string>(), "click");
    }
    if (name == "press") {
        if (auto bad = needText("press")) return *bad;
        return FromHook(_hooks.press, value.get<std::string>(), "press");
    }
    if (name == "release") {
        if (auto bad = needText("release")) return *bad;
        return FromHook(_hooks.release, value.get<std::string>(), "release");
    }
    if (name == "type") {
        if (auto bad = needText("type")) return *bad;
        return FromHook(_hooks.type, value.get<std::string>(), "type");
    }
    if (name == "key") {
        if (auto bad = needText("key")) return *bad;
        return FromHook(_hooks.key, value.get<std::string>(), "key");
    }
    if (name == "say") {
        if (auto bad = needText("say")) return *bad;
        return FromHook(_hooks.say, value.get<std::string>(), "say");
    }
    if (name == "say_wav") {
        if (auto bad = needText("say_wav")) return *bad;
        return FromHook(_hooks.sayWav, value.get<std::string>(), "say_wav");
    }
    if (name == "screenshot") {
        if (auto bad = needText("screenshot")) return *bad;
        return FromHook(_hooks.screenshot, value.get<std::string>(), "screenshot");
    }
    if (name == "choose_file") {
        if (auto bad = needText("choose_file")) return *bad;
        const std::string path = value.get<std::string>();
        // Checked here so that a wrong path fails at this step, by name, before the picker is
        // given it.
        if (!std::filesystem::is_regular_file(path)) return Failed("no file " + path + " to choose");
        Engine::PicturePicker::Of(_world).ChooseNext(path);
        return {};
    }
    if (name == "query") {
        if (auto bad = needText("query")) return *bad;
        std::string objectName = value.get<std::string>();
        Engine::GameObject* object = _world.Find(objectName, true);
        if (!object) return Failed("no object named '" + objectName + "'");
        Json info = Json::object();
        info["name"] = objectName;
        info["active"] = object->ActiveInHierarchy();
        if (_hooks.query) {
            if (auto extra = _hooks.query(objectName)) {
                // The hook's members are written after "name" and "active", so one with the same
                // key would replace the driver's own.
                for (auto& [key, member] : extra->items()) info[key] = member;
            }
        }
        ScriptResult result;
        result.answer["object"] = std::move(info);
        return result;
    }
    if (name == "dump_state") {
        if (auto bad = needText("dump_state")) return *bad;
        if (!_hooks.dumpState) return Failed("\"dump_state\" is not available in this run");
        // The hook may be set and still return nullopt, so a missing hook and a state that does
        // not exist yet get different messages.
        auto state = _hooks.dumpState();
        if (!state) return Failed("the state is not available yet");
        std::string target = value.get<std::string>();
        ScriptResult result;
        // With "-" the state travels in the answer, which RunInteractive prints; any other text is
        // taken as the path of a file to write.
        if (target == "-") {
            result.answer["state"] = std::move(*state);
            return result;
        }
        auto written = Engine::AtomicFile::Write(target, state->dump(2) + "\n");
        if (!written) return Failed("could not write " + target + ": " + written.error);
        return result;
    }
    return Malformed("unknown command \"" + name + "\"");
}

ScriptResult ScriptDriver::Wait(double seconds) {
    const double frames = seconds / _hooks.frameTime;
    // Rounds up, so a wait is not cut short: 0.01 s is 0.6 of a 1/60 s frame and steps one. Taking
    // off 1e-6 keeps division error from adding a frame, so that 0.5 s stays at 30 frames even if
    // the quotient comes out slightly above 30.
    return Frames(static_cast<long long>(std::ceil(frames - 1e-6)));
}

ScriptResult ScriptDriver::Frames(long long count) {
    if (!_hooks.stepFrame) return Failed("the frame loop is not available");
    for (long long i = 0; i < count; ++i) _hooks.stepFrame();
    return {};
}

ScriptResult ScriptDriver::Until(const Json& condition, double timeout) {
    std::string why;
    // Testing before stepping means a condition that already holds costs no frame, and even a
    // timeout of 0 gets one test.
    if (Holds(condition, why)) return {};
    if (!_hooks.stepFrame) return Failed("the frame loop is not available");
    double waited = 0;
    // The 1e-9 absorbs the error of adding up frame times. With a timeout of 0.05 at 1/60 s, three
    // steps bring waited to about 0.05 and the loop ends there, not after a fourth.
    while (waited + 1e-9 < timeout) {
        _hooks.stepFrame();
        waited += _hooks.frameTime;
        if (Holds(condition, why)) return {};
    }
    return Failed("until " + condition.dump() + " timed out after " + std::to_string(timeout) + " s: " + why);
}

// Checks only the shape, never whether the condition holds. The kinds accepted here must match
// those in Holds: one known only to Holds is refused as malformed, and one known only here can
// never hold.
bool ScriptDriver::CheckCondition(const Json& condition, std::string& malformed) const {
    if (!condition.is_object() || condition.empty()) {
        malformed = "a condition is a JSON object such as {\"active\": \"Name\"}";
        return false;
    }
    const std::string kind = condition.begin().key();
    const Json& value = condition.begin().value();
    if (kind == "state") {
        // Exactly two members are required, so a misspelt or extra one is reported rather than
        // ignored.
        if (!value.is_string() || condition.size() != 2 || !condition.contains("equals")) {
            malformed = "a state condition is {\"state\": \"Dot.Path\", \"equals\": value}";
            return false;
        }
        return true;
    }
    static const char* kinds[] = {"scene", "active", "inactive", "text", "log"};
    for (const char* known : kinds) {
        if (kind != known) continue;
        if (condition.size() != 1 || !value.is_string()) {
            malformed = std::string("the \"") + known + "\" condition needs one text";
            return false;
        }
        return true;
    }
    malformed = "unknown condition \"" + kind + "\"";
    return false;
}

// Walks a fresh dump of the state one dotted part at a time: "Items.2.Name" takes member Items,
// then array element 2, then member Name. A part that leads nowhere gives nullopt, which is
// distinct from a JSON null that is present. With "until", this dump is made again at each test.
std::optional<Json> ScriptDriver::StateValue(const std::string& dotPath) const {
    if (!_hooks.dumpState) return std::nullopt;
    auto state = _hooks.dumpState();
    if (!state) return std::nullopt;
    const Json* node = &*state;
    size_t start = 0;
    while (start <= dotPath.size()) {
        size_t dot = dotPath.find('.', start);
        std::string part = dotPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Objects are tried first, so a part made of digits is a key in an object and an index
        // only in an array.
        if (node->is_object() && node->contains(part)) {
            node = &(*node)[part];
        } else if (node->is_array() && !part.empty() && part.find_first_not_of("0123456789") == std::string::npos &&
                   std::stoul(part) < node->size()) {
            node = &(*node)[std::stoul(part)];
        } else {
            return std::nullopt;
        }
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    // Returned as a copy, since node points into the local dump that ends with this call.
    return *node;
}

// Sets why when it returns false; Until keeps the latest reason for its timeout message, so that
// shows the state at the last test.
bool ScriptDriver::Holds(const Json& condition, std::string& why) const {
    const std::string kind = condition.begin().key();
    const Json& value = condition.begin().value();
    if (kind == "state") {
        std::string path = value.get<std::string>();
        auto actual = StateValue(path);
        if (!actual) {
            why = "no state value at '" + path + "'";
            return false;
        }
        // Types count in this comparison: the text "1" does not equal the number 1, though 1 and
        // 1.0 are equal.
        if (*actual == condition["equals"]) return true;
        why = path + " is " + actual->dump();
        return false;
    }
    std::string text = value.get<std::string>();
    if (kind == "scene") {
        if (_world.ActiveScene().Name() == text) return true;
        why = "the scene is '" + _world.ActiveScene().Name() + "'";
        return false;
    }
    if (kind == "active" || kind == "inactive") {
        Engine::GameObject* object = _world.Find(text, true);
        bool active = object && object->ActiveInHierarchy();
        if (kind == "active" && active) return true;
        // A missing object is neither active nor inactive, so a misspelt name fails both
        // conditions instead of passing as inactive.
        if (kind == "inactive" && object && !active) return true;
        why = object ? ("'" + text + "' is " + (active ? "active" : "inactive")) : ("no object named '" + text + "'");
        return false;
    }
    if (kind == "text") {
        if (!_hooks.textVisible) {
            why = "no labels are shown in this run";
            return false;
        }
        if (_hooks.textVisible(text)) return true;
        why = "no visible label shows \"" + text + "\"";
        return false;
    }
    if (kind == "log") {
        // The whole history is searched, so a line logged before this step also satisfies the
        // condition.
        if (_log.Contains(text)) return true;
        why = "no log line contains \"" + text + "\"";
        return false;
    }
    why = "unknown condition";
    return false;
}

int ScriptDriver::RunFile(std::istream& script, const std::string& scriptName, std::ostream& errors) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        // Counted before blank and comment lines are skipped, so the number reported matches the
        // line in the script file.
        ++number;
        if (IsBlankOrComment(line)) continue;
        ScriptResult result = Execute(line);
        if (result.ok) continue;
        errors << scriptName << ":" << number << ": " << (result.malformed ? "malformed line: " : "step failed: ")
               << result.error << "\n    " << line << "\n";
        // The first line that is not ok ends the run, since later steps may depend on it. Answers
        // from "query" are not written here; only failures are.
        return result.malformed ? 2 : 1;
    }
    return 0;
}

int ScriptDriver::RunInteractive(std::istream& input, std::ostream& output) {
    std::string line;
    while (std::getline(input, line)) {
        // Skipped lines get no reply, so whoever sends input must not wait for one after a blank
        // or comment line.
        if (IsBlankOrComment(line)) continue;
        ScriptResult result = Execute(line);
        Json reply = Json::object();
        reply["ok"] = result.ok;
        if (!result.ok) reply["error"] = result.error;
        for (auto& [key, member] : result.answer.items()) reply[key] = member;
        // std::endl flushes each reply at once; a program that waits for the answer before sending
        // its next line would otherwise hang on buffered output.
        output << reply.dump() << std::endl;
    }
    return 0;
}

}  // namespace Vell::Program
