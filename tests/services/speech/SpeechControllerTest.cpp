/*
 * Checks the speech controller between its two sides: requests arriving as bus events must become
 * engine calls, and engine reports arriving as named messages must become bus events. A fake
 * engine writes each call as text into a shared list, so the tests compare whole call sequences.
 * Messages are posted to the object by name and delivered by a world step, while bus events take
 * effect inside Publish. The cases also cover when the engine is made, which late reports are
 * dropped, and how controllers in separate worlds stay apart.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "services/events/EventController.h"
#include "services/events/SpeechEvents.h"
#include "engine/core/ComponentRegistry.h"
#include "services/speech/SpeechComponents.h"
#include "services/speech/SpeechController.h"

namespace Vell::Controllers {
namespace {

using namespace Vell::Events;

// Records the calls the controller makes.
struct FakeEngine : ISpeechEngine {
    // Borrowed from the test, so the list can be read without access to the engine that the
    // controller owns.
    std::vector<std::string>* calls;
    bool reportsAfterStop = false;
    explicit FakeEngine(std::vector<std::string>* c, bool afterStop = false) : calls(c), reportsAfterStop(afterStop) {}
    // The controller's filter for late reports depends on this answer. With false, it expects no
    // notice that a stop's reports are complete.
    bool ReportsAfterStop() const override { return reportsAfterStop; }
    void Initialise() override { calls->push_back("Initialise"); }
    // Writes the id, a bar, each sentence closed by a semicolon, then the number: id "Hi" with the
    // one sentence "Hi" and 1 gives "CreateLanguageModel(Hi|Hi;1)".
    void CreateLanguageModel(const std::string& id, const std::vector<std::string>& sentences, std::int32_t n) override {
        std::string call = "CreateLanguageModel(" + id + "|";
        for (const auto& s : sentences) call += s + ";";
        calls->push_back(call + std::to_string(n) + ")");
    }
    void SetCurrentLanguageModel(const std::string& id) override { calls->push_back("SetCurrentLanguageModel " + id); }
    void StartListening(const std::string& id) override { calls->push_back("StartListening(" + id + ")"); }
    void StopListening() override { calls->push_back("StopListening"); }
    void ResetDialogues() override { calls->push_back("ResetDialogues"); }
    void Shutdown() override { calls->push_back("Shutdown"); }
    void Say(const std::string& text) override { calls->push_back("Say " + text); }
    bool SayRecording(const std::string& path) override {
        calls->push_back("SayRecording " + path);
        return true;
    }
};

class SpeechControllerTest : public ::testing::Test {
protected:
    SpeechControllerTest() {
        world.NewScene("Test");
        bus.Subscribe(EventDelegate<ReceivedSpokenWordEvent>(this, "words", [this](ReceivedSpokenWordEvent& e) {
            words.emplace_back(e.index(), e.isCorrect());
        }));
        logId = Engine::Log::AddObserver([this](Engine::LogLevel, std::string_view text) { log.emplace_back(text); });
    }

    // The factory is only handed over here and runs when a request first needs an engine. The
    // controller listens to the bus as soon as AddComponent returns, so tests publish without a
    // step in between.
    SpeechController& Make(bool engineCanBeMade = true, bool reportsAfterStop = false) {
        SpeechServices services;
        services.bus = &bus;
        services.engineFactory = [this, engineCanBeMade, reportsAfterStop]() -> std::unique_ptr<ISpeechEngine> {
            // Counted before the null return, so failed attempts count too.
            ++enginesMade;
            if (!engineCanBeMade) return nullptr;
            return std::make_unique<FakeEngine>(&calls, reportsAfterStop);
        };
        // The object's name matters: the tests post the engine's reports to "SpeechController",
        // and messages find their target by that name.
        auto& object = world.CreateObject("SpeechController");
        return object.AddComponent<SpeechController>(SpeechEngineKind::Recognizer, services);
    }

    bool Logged(const std::string& text) const {
        return std::find(log.begin(), log.end(), text) != log.end();
    }

    Engine::World world;
    EventController bus;
    std::vector<std::string> calls;
    std::vector<std::pair<int, bool>> words;
    std::vector<std::string> log;
    int enginesMade = 0;
    // Declared after log, so the observer ends before the vector it writes to.
    Engine::Rx::Subscription logId;
};

// Shutdown, model creation and stop don't bring an engine into being; enginesMade stays at 0. The
// stop event is a named variable because its ReportsFollow answer is read back after the publish.
TEST_F(SpeechControllerTest, RequestsWithoutAnEngineAreIgnored) {
    Make();
    bus.Publish(ShutdownSpeechEngineEvent());
    bus.Publish(CreateLanguageModelEvent({"Hello there"}));
    StopListeningEvent stop;
    bus.Publish(stop);
    EXPECT_FALSE(stop.ReportsFollow()) << "no engine, no reports to wait for";
    EXPECT_EQ(enginesMade, 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(SpeechControllerTest, InitialisationMakesTheEngineOnceAndInitialisesItEachTime) {
    Make();
    bus.Publish(InitialiseSpeechEngineEvent());
    bus.Publish(InitialiseSpeechEngineEvent());
    // Shutdown does not discard the engine object. The next request initialises the same one
    // again, so the factory runs once for three initialisations.
    bus.Publish(ShutdownSpeechEngineEvent());
    bus.Publish(InitialiseSpeechEngineEvent());
    EXPECT_EQ(enginesMade, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Initialise", "Initialise", "Shutdown", "Initialise"}));
}

TEST_F(SpeechControllerTest, EachSentenceIsRegisteredUnderItsModelId) {
    Make();
    bus.Publish(InitialiseSpeechEngineEvent());
    // Each sentence gets a model of its own. The id is the start of the sentence: "Could you send
    // " is its first 15 characters, including the trailing space, while the shorter "Hi" serves as
    // its own id whole.
    bus.Publish(CreateLanguageModelEvent({"Could you send me the file", "Hi"}));
    bus.Publish(StartListeningEvent("Hi"));
    bus.Publish(StopListeningEvent());
    EXPECT_EQ(calls, (std::vector<std::string>{"Initialise", "CreateLanguageModel(Could you send |Could you send me the file;1)",
                                               "CreateLanguageModel(Hi|Hi;1)", "StartListening(Hi)", "StopListening"}));
}

// Unlike stop or shutdown, a request to listen makes and initialises the engine when there is
// none, so the order of these two events is not critical to callers.
TEST_F(SpeechControllerTest, ListeningBeforeInitialisationInitialisesFirst) {
    Make();
    bus.Publish(StartListeningEvent("Hi"));
    EXPECT_EQ(calls, (std::vector<std::string>{"Initialise", "StartListening(Hi)"}));
}

TEST_F(SpeechControllerTest, AnEngineThatCannotBeMadeIsLogged) {
    Make(false);
    // A factory that returns null leaves the controller usable: it logs the failure, keeps a null
    // engine, and Say answers false.
    bus.Publish(InitialiseSpeechEngineEvent());
    EXPECT_TRUE(Logged("Could not initialise speech engine!"));
    EXPECT_EQ(SpeechController::Instance(world)->SpeechEngine(), nullptr);
    EXPECT_FALSE(SpeechController::Instance(world)->Say("hello"));
}

TEST_F(SpeechControllerTest, WordReportsBecomeEventsWhenTheyAreIntegers) {
    Make();
    struct Case { const char* method; const char* argument; std::vector<std::pair<int, bool>> published; };
    // Blanks around a number are accepted and index 0 is valid, while "two" and the empty text
    // publish nothing. The transcript message is in the table to show that it yields no word
    // event.
    const std::vector<Case> cases = {
        {"ReceivedCorrectWordIndex", "2", {{2, true}}},
        {"ReceivedCorrectWordIndex", " 2 ", {{2, true}}},
        {"ReceivedCorrectWordIndex", "two", {}},
        {"ReceivedInCorrectWordIndex", "0", {{0, false}}},
        {"ReceivedInCorrectWordIndex", "", {}},
        {"ReceivedRealtimeSpeechResult", "could you", {}},
    };
    for (const Case& c : cases) {
        // Each case is compared alone, so words left by the one before must go first.
        words.clear();
        // Through the main-thread message mechanism, as the plug-in sends them.
        world.Messages().PostNamed("SpeechController", c.method, c.argument);
        world.Step(1.0 / 60);
        EXPECT_EQ(words, c.published) << c.method << " '" << c.argument << "'";
    }
}

// The engine reports a line's last words after its stop, on its own thread.
// A line scored without them (they were late) moves on; when they come, the
// next line is listening already, and they must not light its words.
TEST_F(SpeechControllerTest, ReportsOfAnEarlierLineThatComeLateAreDropped) {
    Make(true, true);
    std::vector<std::string> heard;
    bus.Subscribe(EventDelegate<HeardRealtimeSpeechEvent>(this, "heard", [&](HeardRealtimeSpeechEvent& e) {
        heard.push_back(e.speechText());
    }));
    // Steps after each post, so every report is judged by the listening state at that moment and
    // not together with later ones.
    auto post = [&](const char* method, const char* argument) {
        world.Messages().PostNamed("SpeechController", method, argument);
        world.Step(1.0 / 60);
    };
    bus.Publish(StartListeningEvent("Hi"));
    post("ReceivedCorrectWordIndex", "0");  // while speaking: the line's own
    bus.Publish(StopListeningEvent());
    // Stop number 1 has not been reported as delivered, so the controller can't yet tell which
    // line a report belongs to. Until the notice comes, it drops correct words, incorrect words
    // and transcripts alike: 4, 5 and "hi there" leave no trace but the log.
    bus.Publish(StartListeningEvent("Next"));  // stop 1's reports still owed
    post("ReceivedCorrectWordIndex", "4");
    post("ReceivedInCorrectWordIndex", "5");
    post("ReceivedRealtimeSpeechResult", "hi there");
    EXPECT_EQ(words, (std::vector<std::pair<int, bool>>{{0, true}}));
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(Logged("SpeechController: correct word \"4\" of an earlier line dropped (stop 1 not yet delivered)"));

    // The argument is the number of the stop whose reports are complete. Nothing older is owed
    // now, so the next index, 1, is published.
    post(ISpeechEngine::ReportsDeliveredMessage, "1");  // stop 1 done: what follows is the new line's
    post("ReceivedCorrectWordIndex", "1");
    post("ReceivedRealtimeSpeechResult", "next");
    EXPECT_EQ(words, (std::vector<std::pair<int, bool>>{{0, true}, {1, true}}));
    EXPECT_EQ(heard, (std::vector<std::string>{"next"}));

    // After the new line's own stop, its late reports still count until the next listening.
    bus.Publish(StopListeningEvent());
    post("ReceivedInCorrectWordIndex", "2");
    // Stop 2 is still undelivered here, but no newer line is listening, so the report can only
    // belong to the line just ended and is published as {2, false}.
    EXPECT_EQ(words.back(), (std::pair<int, bool>{2, false}));
}

// Filtering must depend on what the engine declares. If the controller waited for a delivery
// notice here, it would drop word 3 and every later report.
TEST_F(SpeechControllerTest, AnEngineThatReportsOnlyWhileListeningIsNeverFiltered) {
    Make(true, false);
    bus.Publish(StartListeningEvent("Hi"));
    bus.Publish(StopListeningEvent());
    bus.Publish(StartListeningEvent("Next"));  // no delivered notice will ever come
    world.Messages().PostNamed("SpeechController", "ReceivedCorrectWordIndex", "3");
    world.Step(1.0 / 60);
    EXPECT_EQ(words, (std::vector<std::pair<int, bool>>{{3, true}}));
}

TEST_F(SpeechControllerTest, TheLiveTranscriptIsPublishedAsHeardSpeech) {
    Make();
    std::vector<std::string> heard;
    bus.Subscribe(EventDelegate<HeardRealtimeSpeechEvent>(this, "heard", [&](HeardRealtimeSpeechEvent& e) {
        heard.push_back(e.speechText());
    }));
    // Three messages are queued before a single step, which delivers them in posting order. The
    // text passes through unchanged, brackets included, and the empty transcript is published too,
    // unlike an empty word index.
    for (const char* text : {"could you", "could you [send|d>t] me", ""}) {
        world.Messages().PostNamed("SpeechController", "ReceivedRealtimeSpeechResult", text);
    }
    world.Step(1.0 / 60);
    EXPECT_EQ(heard, (std::vector<std::string>{"could you", "could you [send|d>t] me", ""}));
}

TEST_F(SpeechControllerTest, ScriptWordsAndRecordingsReachTheEngine) {
    SpeechController& controller = Make();
    // Say does not make an engine on demand. It returns false and leaves no call behind, as the
    // list below shows by starting with "Initialise".
    EXPECT_FALSE(controller.Say("too early"));
    bus.Publish(InitialiseSpeechEngineEvent());
    EXPECT_TRUE(controller.Say("i'm fine"));
    EXPECT_TRUE(controller.SayWav("line.wav"));
    EXPECT_EQ(calls, (std::vector<std::string>{"Initialise", "Say i'm fine", "SayRecording line.wav"}));
}

TEST_F(SpeechControllerTest, ADestroyedControllerHearsNothing) {
    SpeechController& controller = Make();
    bus.Publish(InitialiseSpeechEngineEvent());
    world.Destroy(&controller.Owner());
    // Carries out the destruction now, without a frame step, so the following events meet a
    // controller that is already gone.
    world.FlushDestroyed();
    // With the controller's handlers off the bus, neither request reaches the engine, and Instance
    // no longer returns the old pointer.
    bus.Publish(InitialiseSpeechEngineEvent());
    bus.Publish(StartListeningEvent("Hi"));
    EXPECT_EQ(calls, (std::vector<std::string>{"Initialise"}));
    EXPECT_EQ(SpeechController::Instance(world), nullptr);
}

// Two worlds in one process: a controller made by a scene file takes the
// settings of the world it wakes in, and each world knows its own controller.
TEST(SpeechControllerWorlds, SceneControllersTakeTheSettingsOfTheirOwnWorld) {
    // Must come before the lookup: the registry can create the type by name only once it is
    // registered.
    RegisterSpeechComponents();
    const Engine::ComponentTypeInfo* type = Engine::ComponentRegistry::Instance().Find("SpeechController");
    ASSERT_NE(type, nullptr);
    std::vector<std::string> calls;
    // The factory outlives this call, so it copies the name; calls is captured by reference and is
    // therefore declared before the worlds that hold the factories.
    auto settingsFor = [&calls](EventController& bus, std::string name) {
        SpeechControllerSettings settings;
        settings.EngineKind = SpeechEngineKind::Typed;
        settings.Services.bus = &bus;
        settings.Services.engineFactory = [&calls, name]() -> std::unique_ptr<ISpeechEngine> {
            calls.push_back("made in " + name);
            return std::make_unique<FakeEngine>(&calls);
        };
        return settings;
    };
    Engine::World one;
    Engine::World two;
    EventController busOfOne;
    EventController busOfTwo;
    // The settings must be in the world's services before the component is added, because
    // type->Create() passes no arguments and the controller reads them on waking.
    one.Services().Emplace<SpeechControllerSettings>(settingsFor(busOfOne, "one"));
    two.Services().Emplace<SpeechControllerSettings>(settingsFor(busOfTwo, "two"));
    auto* inOne = dynamic_cast<SpeechController*>(&one.CreateObject("SpeechController").AddComponent(type->Create()));
    auto* inTwo = dynamic_cast<SpeechController*>(&two.CreateObject("SpeechController").AddComponent(type->Create()));
    ASSERT_NE(inOne, nullptr);
    ASSERT_NE(inTwo, nullptr);
    // Instance answers right after AddComponent, with no step, and separately for each world.
    EXPECT_EQ(SpeechController::Instance(one), inOne);
    EXPECT_EQ(SpeechController::Instance(two), inTwo);
    EXPECT_EQ(inTwo->EngineKind(), SpeechEngineKind::Typed);

    // Only the bus of world two is used, so only its factory runs, and the controller in world one
    // still has no engine. The later request on the first bus then makes a second engine; both
    // write to the same list, which shows the order across the worlds.
    busOfTwo.Publish(InitialiseSpeechEngineEvent());
    EXPECT_EQ(calls, (std::vector<std::string>{"made in two", "Initialise"}));
    EXPECT_EQ(inOne->SpeechEngine(), nullptr);
    busOfOne.Publish(StartListeningEvent("Hi"));
    EXPECT_EQ(calls, (std::vector<std::string>{"made in two", "Initialise", "made in one", "Initialise", "StartListening(Hi)"}));
}

// ToString and ParseSpeechEngineKind must stay inverse for each kind listed, so a new kind needs
// both changed together. An unknown name gives nullopt, not a default kind.
TEST(SpeechEngineKind, NamesOfTheSetting) {
    for (auto kind : {SpeechEngineKind::Recognizer, SpeechEngineKind::Typed, SpeechEngineKind::DesktopTest}) {
        EXPECT_EQ(ParseSpeechEngineKind(ToString(kind)), kind);
    }
    EXPECT_EQ(ParseSpeechEngineKind("android"), std::nullopt);
}

}  // namespace
}  // namespace Vell::Controllers
