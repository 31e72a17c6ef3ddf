/*
 * Runs script lines against a real world that is stepped by hand, and queries the log history
 * those lines can search. The fixture supplies the hooks: one steps the world and counts frames,
 * one knows a single button, one returns a fixed state. Tests pass single lines to Execute or
 * whole streams to RunFile and RunInteractive, then compare the outcome with the frame count and
 * what the hooks recorded. The last two tests ask a history directly, with no driver.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "main/ScriptDriver.h"

using namespace Vell;
using Program::ScriptDriver;
using Program::ScriptHooks;

namespace {

struct DriverFixture : ::testing::Test {
    Engine::World world;
    Program::LogHistory log;
    int frames = 0;
    std::string clicked;

    // The hooks capture this, so a driver must not outlive its fixture. Each call also opens a new
    // "Start" scene in the shared world, while frames keeps counting on.
    std::unique_ptr<ScriptDriver> MakeDriver() {
        world.NewScene("Start");
        ScriptHooks hooks;
        hooks.stepFrame = [this] {
            world.Step(1.0 / 60.0);
            ++frames;
        };
        // An empty string means the click worked; other text is the error that the step reports.
        hooks.click = [this](const std::string& label) -> std::string {
            if (label != "Start") return "no button labelled '" + label + "'";
            clicked = label;
            return {};
        };
        // Names is an array so that a state path can be tried with an index as well as with keys.
        hooks.dumpState = [] {
            return std::optional<Engine::Json>(Engine::Json::parse(R"({"UserData": {"TargetTOEICLevel": 1, "Names": ["a", "b"]}})"));
        };
        return std::make_unique<ScriptDriver>(world, log, std::move(hooks));
    }
};

TEST_F(DriverFixture, MalformedLinesAreReportedAsSuch) {
    auto driver = MakeDriver();
    // Besides wrong types and unknown or extra keys, the rows cover numbers that parse but cannot
    // be run: 1.5 frames, a negative wait, and 86401 seconds, one more than a day. 1e3003 does not
    // even fit a double, and must still come back as a result instead of an exception.
    const char* lines[] = {
        "not json",
        "[1, 2]",
        "{}",
        R"({"wait": -1})",
        R"({"wait": "1"})",
        R"({"frames": 1.5})",
        R"({"wait": 1e300})",
        R"({"frames": 1e3003})",
        R"({"wait": 86401})",
        R"({"frames": 9000000000000})",
        R"({"until": {"active": "X"}, "timeout": 1e30})",
        R"({"fly": 1})",
        R"({"expect": {"colour": "red"}})",
        R"({"expect": {"active": 3}})",
        R"({"expect": {"state": "UserData"}})",
        R"({"until": {"active": "X"}, "timeout": "soon"})",
        R"({"click": 4})",
        R"({"click": "Start", "extra": 1})",
    };
    for (const char* line : lines) {
        auto result = driver->Execute(line);
        EXPECT_FALSE(result.ok) << line;
        // malformed separates a line that cannot be run from a step that ran and failed; RunFile
        // shows the same split as status 2 against 1.
        EXPECT_TRUE(result.malformed) << line;
        EXPECT_FALSE(result.error.empty()) << line;
    }
}

// At 60 frames a second, 0.5 s is 30 frames; 3 more make 33, and a zero wait adds none.
TEST_F(DriverFixture, WaitAndFramesStepTheFixedClock) {
    auto driver = MakeDriver();
    EXPECT_TRUE(driver->Execute(R"({"wait": 0.5})").ok);
    EXPECT_EQ(frames, 30);
    EXPECT_TRUE(driver->Execute(R"({"frames": 3})").ok);
    EXPECT_EQ(frames, 33);
    EXPECT_TRUE(driver->Execute(R"({"wait": 0})").ok);
    EXPECT_EQ(frames, 33);
}

TEST_F(DriverFixture, ConditionsHoldOrExplainWhyNot) {
    auto driver = MakeDriver();
    world.CreateObject("Panel").CreateChild("Hidden").SetActive(false);
    Engine::Log::Info("Challenge completed");
    struct Case {
        const char* line;
        bool ok;
        const char* why;
    };
    // All these lines are well formed, so a condition that does not hold gives ok false with
    // malformed still false. A missing object does not count as inactive, and "UserData.Names.1"
    // picks the second element, "b". The text row fails because MakeDriver sets no textVisible
    // hook.
    const Case cases[] = {
        {R"({"expect": {"scene": "Start"}})", true, ""},
        {R"({"expect": {"scene": "Review"}})", false, "the scene is 'Start'"},
        {R"({"expect": {"active": "Panel"}})", true, ""},
        {R"({"expect": {"active": "Hidden"}})", false, "'Hidden' is inactive"},
        {R"({"expect": {"inactive": "Hidden"}})", true, ""},
        {R"({"expect": {"inactive": "Missing"}})", false, "no object named 'Missing'"},
        {R"({"expect": {"log": "Challenge completed"}})", true, ""},
        {R"({"expect": {"log": "Challenge failed"}})", false, "no log line contains"},
        {R"({"expect": {"state": "UserData.TargetTOEICLevel", "equals": 1}})", true, ""},
        {R"({"expect": {"state": "UserData.Names.1", "equals": "b"}})", true, ""},
        {R"({"expect": {"state": "UserData.TargetTOEICLevel", "equals": 0}})", false, "UserData.TargetTOEICLevel is 1"},
        {R"({"expect": {"state": "UserData.Nope", "equals": 0}})", false, "no state value at 'UserData.Nope'"},
        {R"({"expect": {"text": "Start"}})", false, "no labels are shown"},
    };
    for (const Case& c : cases) {
        auto result = driver->Execute(c.line);
        EXPECT_EQ(result.ok, c.ok) << c.line << " -> " << result.error;
        EXPECT_FALSE(result.malformed) << c.line;
        if (!c.ok) {
            EXPECT_NE(result.error.find(c.why), std::string::npos) << c.line << " -> " << result.error;
        }
    }
}

TEST_F(DriverFixture, UntilStepsUntilTheConditionHoldsOrTimesOut) {
    auto driver = MakeDriver();
    struct Appear : Engine::Component {
        // Hides the fixture's counter inside Update; this one counts the component's own updates.
        int frames = 0;
        void Update() override {
            if (++frames == 10) GetWorld().CreateObject("Late");
        }
    };
    world.CreateObject("Spawner").AddComponent<Appear>();
    EXPECT_TRUE(driver->Execute(R"({"until": {"active": "Late"}, "timeout": 1})").ok);
    // The condition is met by the object made in the tenth frame, so the run stops there, well
    // short of the 60 frames its timeout allows.
    EXPECT_EQ(frames, 10);
    auto timedOut = driver->Execute(R"({"until": {"active": "Never"}, "timeout": 0.5})");
    EXPECT_FALSE(timedOut.ok);
    EXPECT_FALSE(timedOut.malformed);
    // The 0.5 s timeout adds 30 frames to the 10 already counted.
    EXPECT_EQ(frames, 40);
    EXPECT_NE(timedOut.error.find("timed out"), std::string::npos);
}

TEST_F(DriverFixture, FileRunStopsAtTheFirstFailureWithItsStatusAndLine) {
    struct Case {
        const char* script;
        int status;
        const char* message;
    };
    // Blank lines and # lines are skipped. Status 0 is a full run, 1 a failed step and 2 a
    // malformed line, with the message giving the name passed to RunFile and the line number.
    const Case cases[] = {
        {"{\"frames\": 1}\n\n# a comment\n{\"expect\": {\"scene\": \"Start\"}}\n", 0, ""},
        {"{\"frames\": 1}\n{\"expect\": {\"active\": \"Nope\"}}\n{\"frames\": 1}\n", 1, "test.script:2: step failed"},
        {"{\"frames\": 1}\n{\"frames\": \"two\"}\n", 2, "test.script:2: malformed line"},
        {"{\"click\": \"Quit\"}\n", 1, "no button labelled 'Quit'"},
    };
    for (const Case& c : cases) {
        auto driver = MakeDriver();
        std::istringstream script(c.script);
        std::ostringstream errors;
        EXPECT_EQ(driver->RunFile(script, "test.script", errors), c.status) << c.script;
        // An empty message is found in any text, so the passing row checks its status alone.
        EXPECT_NE(errors.str().find(c.message), std::string::npos) << errors.str();
    }
}

TEST_F(DriverFixture, InteractiveRunAnswersEveryLineAndGoesOn) {
    auto driver = MakeDriver();
    std::istringstream input("{\"click\": \"Start\"}\nbad\n{\"query\": \"Missing\"}\n{\"dump_state\": \"-\"}\n");
    std::ostringstream output;
    // Failed and malformed lines are answered in the output and do not change the return value,
    // unlike in RunFile.
    EXPECT_EQ(driver->RunInteractive(input, output), 0);
    std::istringstream lines(output.str());
    std::vector<Engine::Json> replies;
    // Each reply must be one JSON document on a line of its own, as parse throws on anything else.
    for (std::string line; std::getline(lines, line);) replies.push_back(Engine::Json::parse(line));
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0]["ok"], true);
    EXPECT_EQ(clicked, "Start");
    EXPECT_EQ(replies[1]["ok"], false);
    EXPECT_EQ(replies[2]["ok"], false);
    EXPECT_EQ(replies[2]["error"], "no object named 'Missing'");
    EXPECT_EQ(replies[3]["state"]["UserData"]["TargetTOEICLevel"], 1);
}

}  // namespace

namespace {

// The "log" condition asks every frame; each ask looks only at what is new,
// and must still find a line written after an earlier ask missed it.
TEST(LogHistory, FindsLinesWrittenBeforeAndAfterEarlierAsks) {
    Program::LogHistory history;
    Engine::Log::Info("Scene loaded: Start");
    EXPECT_TRUE(history.Contains("Scene loaded"));
    EXPECT_TRUE(history.Contains("Scene loaded"));  // found stays found
    EXPECT_FALSE(history.Contains("Challenge completed"));
    EXPECT_FALSE(history.Contains("Challenge completed"));
    // Both lines come after "Challenge completed" was missed twice, and the match is in the
    // second, so the next ask must go through all that is new.
    Engine::Log::Info("Loading scene EP1_Meeting");
    Engine::Log::Info("Challenge completed, CurrentLevelID: EP1_Meeting");
    EXPECT_TRUE(history.Contains("Challenge completed"));
    EXPECT_TRUE(history.Contains("Start"));  // asked first now: the whole history
    EXPECT_FALSE(history.Contains("EP2"));
}

// Ten thousand misses on different texts must neither hide an older line nor make a miss final:
// "absent 3" is missed in the loop, then logged, and must be found.
TEST(LogHistory, ManyDifferentTextsAskedForStillFindWhatIsThere) {
    Program::LogHistory history;
    Engine::Log::Info("the line to find");
    for (int i = 0; i < 10000; ++i) EXPECT_FALSE(history.Contains("absent " + std::to_string(i)));
    EXPECT_TRUE(history.Contains("line to find"));
    Engine::Log::Info("absent 3");
    EXPECT_TRUE(history.Contains("absent 3"));
}

}  // namespace
