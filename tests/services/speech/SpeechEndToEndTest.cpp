/*
 * Drives typed and recorded lines through a SpeechController living in a World and checks the
 * word-by-word verdicts that come out on the event bus. A test builds the controller with Make,
 * publishes a start, supplies speech, publishes a stop and then calls Settle, because the verdicts
 * come from a worker and reach the bus when the world steps. They gather in outcome under their
 * word index, so it is read after Settle.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SyntheticSpeech.h"
#include "engine/core/World.h"
#include "services/events/EventController.h"
#include "services/events/SpeechEvents.h"
#include "services/speech/SpeechController.h"
#include "services/speech/SpeechEngineNative.h"
#include "services/speech/SpeechText.h"

namespace Vell::Controllers {
namespace {

using namespace Vell::Events;

// The whole path a learner's line takes: recogniser worker, main-thread
// messages, SpeechController, ReceivedSpokenWordEvent.
class SpeechEndToEnd : public ::testing::Test {
protected:
    void Make(SpeechEngineKind kind) {
        world.NewScene("Test");
        bus.Subscribe(EventDelegate<ReceivedSpokenWordEvent>(this, "words", [this](ReceivedSpokenWordEvent& e) {
            // A word may be reported more than once, and a correct report wins in either order:
            // wrong then right turns false into true, right then wrong leaves true.
            auto [it, added] = outcome.try_emplace(e.index(), e.isCorrect());
            if (!added && e.isCorrect()) it->second = true;
        }));
        SpeechServices services;
        services.bus = &bus;
        services.native.microphone = false;
        controller = &world.CreateObject("SpeechController").AddComponent<SpeechController>(kind, services);
        // Initialising has to come before the sentence is registered, because an engine that
        // initialises again drops the contexts it held.
        bus.Publish(InitialiseSpeechEngineEvent());
        bus.Publish(CreateLanguageModelEvent({Line}));
    }
    // Lets the worker finish, then runs a frame to deliver its messages.
    void Settle() {
        // The unchecked cast relies on both kinds used here, Recognizer and Typed, being served by
        // SpeechEngineNative. The wait has to precede the step: a frame run too early would
        // deliver only the messages posted so far.
        static_cast<SpeechEngineNative*>(controller->SpeechEngine())->WaitForWorker();
        world.Step(1.0 / 60);
    }

    static constexpr const char* Line = "Could you send me the report by Friday";
    Engine::World world;
    EventController bus;
    SpeechController* controller = nullptr;
    std::map<int, bool> outcome;
};

TEST_F(SpeechEndToEnd, ARecordedLineIsJudgedWordByWord) {
    Make(SpeechEngineKind::Recognizer);
    const std::string folder = Testing::MakeTempFolder("vell-speech-e2e");
    const std::string wav = folder + "/line.wav";
    ASSERT_TRUE(Testing::SynthesiseWav(Line, {"en-us+f3", 160}, wav)) << "espeak-ng should be installed";

    bus.Publish(StartListeningEvent(ModelId(Line)));
    EXPECT_TRUE(controller->SayWav(wav));
    bus.Publish(StopListeningEvent());
    Settle();
    std::filesystem::remove_all(folder);

    ASSERT_EQ(outcome.size(), 8u);
    for (const auto& [index, correct] : outcome) EXPECT_TRUE(correct) << "word " << index;
}

TEST_F(SpeechEndToEnd, LinesThatBeginAlikeAreJudgedAgainstTheirOwnSentence) {
    Make(SpeechEngineKind::Typed);
    const std::string other = "Could you send me the invoice by Monday";
    bus.Publish(CreateLanguageModelEvent({other}));
    // Both sentences begin with the same fifteen characters, "Could you send ", so the key can't
    // tell them apart. The start below therefore carries the whole sentence as well.
    ASSERT_EQ(ModelId(Line), ModelId(other));  // the same key
    bus.Publish(StartListeningEvent(ModelId(other), other));
    controller->Say("could you send me the invoice by monday");
    bus.Publish(StopListeningEvent());
    Settle();
    ASSERT_EQ(outcome.size(), 8u);
    for (const auto& [index, correct] : outcome) EXPECT_TRUE(correct) << "word " << index;
}

TEST_F(SpeechEndToEnd, TypedWordsAreJudgedThroughTheSamePath) {
    Make(SpeechEngineKind::Typed);
    bus.Publish(StartListeningEvent(ModelId(Line)));
    controller->Say("could you send me the invoice by friday");
    bus.Publish(StopListeningEvent());
    Settle();
    ASSERT_EQ(outcome.size(), 8u);
    // Indexes count from 0: could is 0, report is 5, friday is 7. Typing invoice for report fails
    // word 5 alone, and friday matches despite its small f.
    EXPECT_FALSE(outcome.at(5));
    EXPECT_TRUE(outcome.at(7));
    EXPECT_FALSE(controller->SayWav("line.wav")) << "typed judgement hears no recordings";
}

TEST_F(SpeechEndToEnd, AStopIsMarkedAndItsDeliveredNoticeFollowsTheLastReport) {
    Make(SpeechEngineKind::Recognizer);
    std::vector<std::size_t> reportsAtNotice;
    bus.Subscribe(EventDelegate<SpeechReportsDeliveredEvent>(
        this, "delivered", [&](SpeechReportsDeliveredEvent&) { reportsAtNotice.push_back(outcome.size()); }));
    bus.Publish(StartListeningEvent(ModelId(Line)));
    controller->Say("could you send me the report by friday");
    // The event is a named object because it is marked while being published and the mark is read
    // back afterwards.
    StopListeningEvent stop;
    bus.Publish(stop);
    EXPECT_TRUE(stop.ReportsFollow());
    EXPECT_TRUE(reportsAtNotice.empty()) << "the notice comes from the worker, after the stop returned";
    Settle();
    // Each notice stores how many words had been judged when it arrived, so {8} means a single
    // notice that came after all eight reports.
    EXPECT_EQ(reportsAtNotice, (std::vector<std::size_t>{8u}));
}

TEST_F(SpeechEndToEnd, TheNoticeOfAnEarlierStopIsNotTakenForTheLatest) {
    Make(SpeechEngineKind::Recognizer);
    std::vector<std::size_t> reportsAtNotice;
    bus.Subscribe(EventDelegate<SpeechReportsDeliveredEvent>(
        this, "delivered", [&](SpeechReportsDeliveredEvent&) { reportsAtNotice.push_back(outcome.size()); }));
    // A stop while the engine is still starting, its notice not yet in.
    bus.Publish(StopListeningEvent());
    bus.Publish(StartListeningEvent(ModelId(Line)));
    controller->Say("could you send me the report by friday");
    bus.Publish(StopListeningEvent());
    Settle();
    // Two stops were published, yet one notice is expected. If the first stop's notice got
    // through, the list would hold a second entry.
    EXPECT_EQ(reportsAtNotice, (std::vector<std::size_t>{8u}));
}

TEST_F(SpeechEndToEnd, ABadRecordingLeavesTheLineUnheard) {
    Make(SpeechEngineKind::Recognizer);
    bus.Publish(StartListeningEvent(ModelId(Line)));
    // The refused recording leaves the listening open, so the stop below still judges the line,
    // with nothing heard.
    EXPECT_FALSE(controller->SayWav("/nonexistent/line.wav"));
    bus.Publish(StopListeningEvent());
    Settle();
    ASSERT_EQ(outcome.size(), 8u) << "nothing heard: every word is reported wrong";
    for (const auto& [index, correct] : outcome) EXPECT_FALSE(correct) << "word " << index;
}

}  // namespace
}  // namespace Vell::Controllers
